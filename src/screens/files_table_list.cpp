#include "files_table_list.h"

#include "screens/files_table.h"
#include "screens/files_table_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int outerMargin = 4; // room for the focus marks at the top and bottom
constexpr int spacing = 16;
constexpr int visibilityMargin = 8;
} // namespace

FilesTableList::FilesTableList(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setObjectName(u"filesTableList"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

FilesTableList::~FilesTableList() = default;

void FilesTableList::setGroups(qsizetype count, RowsPerPageAt rowsPerPageAt, TableAt tableAt) {
    for (FilesTableCard* card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    m_pages.clear();
    m_rowsPerPageAt = std::move(rowsPerPageAt);
    m_tableAt = std::move(tableAt);
    m_offsets.clear();
    m_offsets.reserve(count + 1);
    qint64 top = outerMargin;
    for (qsizetype group = 0; group < count; ++group) {
        m_offsets.append(top);
        top += FilesTableCard::cardHeight(m_rowsPerPageAt(group)) + spacing;
    }
    m_offsets.append(count == 0 ? top : top - spacing);
    verticalScrollBar()->setValue(0);
    updateScrollBar();
    layoutCards();
}

int FilesTableList::cardHeightOf(qsizetype group) const {
    return static_cast<int>(m_offsets.at(group + 1) - m_offsets.at(group) - (group + 1 < groupCount() ? spacing : 0));
}

qint64 FilesTableList::contentHeight() const {
    return m_offsets.isEmpty() ? 0 : m_offsets.last() + outerMargin;
}

qsizetype FilesTableList::groupAtY(qint64 y) const {
    // The last group whose top is at or above y.
    const auto end = m_offsets.cend() - 1;
    const auto after = std::upper_bound(m_offsets.cbegin(), end, y);
    return qMax<qsizetype>(0, (after - m_offsets.cbegin()) - 1);
}

void FilesTableList::updateScrollBar() {
    const int shown = viewport()->height();
    const qint64 room = qMax<qint64>(0, contentHeight() - shown);
    verticalScrollBar()->setRange(0, static_cast<int>(qMin<qint64>(room, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(shown);
}

void FilesTableList::layoutCards() {
    const qsizetype count = groupCount();
    const int top = verticalScrollBar()->value();
    const int shown = viewport()->height();
    QList<qsizetype> wanted;
    if (count > 0 && shown > 0) {
        for (qsizetype group = groupAtY(top); group < count && m_offsets.at(group) < top + shown; ++group) {
            if (m_offsets.at(group) + cardHeightOf(group) > top)
                wanted.append(group);
        }
    }
    // The table that holds the keyboard focus stays, wherever it is scrolled to.
    if (FilesTableCard* focused = cardHolding(QApplication::focusWidget())) {
        const qsizetype group = m_cards.key(focused, -1);
        if (group >= 0 && !wanted.contains(group))
            wanted.append(group);
    }

    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        // Later: the card may be in the middle of handling the event that scrolled it away.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
    for (const qsizetype group : std::as_const(wanted)) {
        FilesTableCard* card = m_cards.value(group);
        if (!card)
            card = makeCard(group);
        card->setGeometry(0, static_cast<int>(m_offsets.at(group) - top), viewport()->width(), cardHeightOf(group));
    }
}

FilesTableCard* FilesTableList::makeCard(qsizetype group) {
    auto* card = new FilesTableCard(m_tableAt(group), m_pages.value(group, 0), viewport());
    connect(card, &FilesTableCard::pageChanged, this, [this, group](int page) { m_pages.insert(group, page); });
    m_cards.insert(group, card);
    card->show();
    return card;
}

FilesTableCard* FilesTableList::showGroup(qsizetype group) {
    if (group < 0 || group >= groupCount())
        return nullptr;
    const qint64 top = m_offsets.at(group);
    const qint64 bottom = top + cardHeightOf(group);
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value() || bottom - top > viewport()->height())
        bar->setValue(static_cast<int>(top - outerMargin));
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(static_cast<int>(bottom + outerMargin - viewport()->height()));
    if (!m_cards.contains(group))
        layoutCards();
    return m_cards.value(group);
}

void FilesTableList::refreshCards() {
    for (FilesTableCard* card : std::as_const(m_cards))
        card->refresh();
}

FilesTableCard* FilesTableList::cardHolding(const QWidget* widget) const {
    for (const QWidget* current = widget; current && current != this; current = current->parentWidget()) {
        if (auto* card = qobject_cast<FilesTableCard*>(const_cast<QWidget*>(current)))
            return m_cards.key(card, -1) >= 0 ? card : nullptr;
    }
    return nullptr;
}

QList<QWidget*> FilesTableList::controlsOf(const FilesTableCard* card) const {
    QList<QWidget*> controls = card->focusableControls();
    controls.removeIf([](const QWidget* control) { return !control->isEnabled(); });
    return controls;
}

void FilesTableList::focusControl(QWidget* control, Qt::FocusReason reason) {
    control->setFocus(reason);
    ensureVisible(control);
}

void FilesTableList::ensureVisible(const QWidget* control) {
    const QRect area(control->mapTo(viewport(), QPoint(0, 0)), control->size());
    QScrollBar* bar = verticalScrollBar();
    if (area.top() - visibilityMargin < 0)
        bar->setValue(bar->value() + area.top() - visibilityMargin);
    else if (area.bottom() + visibilityMargin > viewport()->height())
        bar->setValue(bar->value() + area.bottom() + visibilityMargin - viewport()->height());
}

QWidget* FilesTableList::neighbourOutside(bool next) const {
    QWidget* current = const_cast<FilesTableList*>(this);
    while (true) {
        current = next ? current->nextInFocusChain() : current->previousInFocusChain();
        if (!current || current == this)
            return nullptr;
        if (isAncestorOf(current))
            continue;
        if ((current->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && current->isVisible() && current->isEnabled())
            return current;
    }
}

bool FilesTableList::focusNextPrevChild(bool next) {
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    FilesTableCard* card = cardHolding(QApplication::focusWidget());
    if (!card)
        return QAbstractScrollArea::focusNextPrevChild(next);
    const QList<QWidget*> controls = controlsOf(card);
    const qsizetype at = controls.indexOf(QApplication::focusWidget());
    const qsizetype to = at + (next ? 1 : -1);
    if (at >= 0 && to >= 0 && to < controls.size()) {
        focusControl(controls.at(to), reason);
        return true;
    }
    const qsizetype step = next ? 1 : -1;
    for (qsizetype group = m_cards.key(card) + step; group >= 0 && group < groupCount(); group += step) {
        FilesTableCard* other = showGroup(group);
        const QList<QWidget*> otherControls = other ? controlsOf(other) : QList<QWidget*>{};
        if (!otherControls.isEmpty()) {
            focusControl(next ? otherControls.first() : otherControls.last(), reason);
            return true;
        }
    }
    if (QWidget* outside = neighbourOutside(next)) {
        outside->setFocus(reason);
        return true;
    }
    return false;
}

void FilesTableList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    const bool forwards = event->reason() == Qt::TabFocusReason;
    if (!forwards && event->reason() != Qt::BacktabFocusReason)
        return;
    // Into the tables on view: the first control of the first one, or the last control of the last one.
    const int top = verticalScrollBar()->value();
    QList<qsizetype> onView;
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const qint64 cardTop = m_offsets.at(it.key());
        if (cardTop < top + viewport()->height() && cardTop + cardHeightOf(it.key()) > top)
            onView.append(it.key());
    }
    for (qsizetype i = 0; i < onView.size(); ++i) {
        const QList<QWidget*> controls = controlsOf(m_cards.value(onView.at(forwards ? i : onView.size() - 1 - i)));
        if (!controls.isEmpty()) {
            focusControl(forwards ? controls.first() : controls.last(), event->reason());
            return;
        }
    }
    if (QWidget* outside = neighbourOutside(forwards))
        outside->setFocus(event->reason());
}

void FilesTableList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    layoutCards();
}

void FilesTableList::scrollContentsBy(int, int) {
    layoutCards();
}

bool FilesTableList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        updateScrollBar();
        layoutCards();
    }
    return QAbstractScrollArea::viewportEvent(event);
}
