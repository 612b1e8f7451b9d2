#pragma once

class AppLocalizations;
class QWidget;

// The catalogue in effect at `widget`, or nullptr while the widget is not (yet) below a localization scope
// that holds one. Widgets that retranslate themselves on QEvent::LanguageChange use it to skip the texts
// while they are still being built outside the interface.
const AppLocalizations* catalogueAt(const QWidget* widget);
