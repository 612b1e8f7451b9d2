#pragma once

#include <QPushButton>

#include <functional>
#include <optional>

class AppLocalizations;

// The label of a next-step button as a catalogue accessor, so the button can take it again after a language
// change (&AppLocalizations::pageHomeStart).
using CatalogueText = QString (AppLocalizations::*)() const;

// The wizard's primary raised button, leading to the next step (objectName "nextStepButton").
//
// At least 250 × 65, with a padding of 10 % of the window width on the left and right (following the window's
// size), rounded corners of radius 10 and its label in size 24. Without an action (an empty function) it is
// disabled and a press does nothing. The label is `textContent` when given, else the catalogue's
// globalContinue; the default label follows language changes by itself, a given text is re-set by the
// calling screen in its retranslate() (or pass a CatalogueText to have the button follow by itself).
QPushButton* myNextStep(QWidget* context, std::function<void()> action, std::optional<QString> textContent = {});
QPushButton* myNextStep(QWidget* context, std::function<void()> action, CatalogueText textContent);
