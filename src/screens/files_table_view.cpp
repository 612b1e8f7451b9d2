#include "files_table_view.h"

#include "common/catalogue.h"
#include "common/icons.h"
#include "common/text_label.h"
#include "common/theme.h"
#include "localization/app_localizations.h"
#include "manager/scan/file_presentation.h"
#include "screens/files_table.h"
#include "screens/files_table_accessible.h"
#include "screens/wizard_controls.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int frame = 1;
constexpr int headingHeight = 76;
constexpr int separator = 1;
constexpr int rowHeight = 40;
constexpr int footerHeight = 44;
constexpr int sidePadding = 12;

constexpr char16_t chevronLeft = 0xe5cb;
constexpr char16_t chevronRight = 0xe5cc;

char16_t groupGlyph(const QString& extension) {
    if (isImage(extension))
        return MaterialIcon::image;
    if (isVideo(extension))
        return MaterialIcon::videocam;
    return MaterialIcon::insertDriveFile;
}

// The heading's box: a click ticks every file unless all are ticked already, then it unticks them all; it never
// steps into the partial state, which only the group's totals set.
class SelectAllBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// A row of the table: a click anywhere on it works its check box.
class RowBox final : public QWidget {
public:
    RowBox(QWidget* parent)
        : QWidget(parent) {}
    QCheckBox* check = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && check->isVisible())
            check->click();
    }
};
} // namespace

FilesTableCard::FilesTableCard(MyFilesTable* table, int page, QWidget* parent)
    : QWidget(parent)
    , m_table(table)
    , m_page(page) {
    setObjectName(u"filesTable"_s);
    FilesTableAccessible::install();
    // The list's viewport draws on the Base role, which would make the labels here take their colour from Text
    // instead of the WindowText that they set.
    setBackgroundRole(QPalette::Window);
    const int rows = table->rowsPerPage();
    setFixedHeight(cardHeight(rows));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(frame, frame, frame, frame);
    layout->setSpacing(0);
    m_heading = makeHeading();
    layout->addWidget(m_heading);
    layout->addWidget(makeDivider(separator, this));
    for (int slot = 0; slot < rows; ++slot) {
        m_rows.append(makeRow(slot));
        layout->addWidget(m_rows.last().box);
    }
    layout->addWidget(makeDivider(separator, this));
    m_pageControls = makeFooter();
    layout->addWidget(m_pageControls);

    // The list that holds the tables walks the keyboard focus through them (FilesTableList), so that Tab also
    // reaches tables that do not exist yet; the window's own tab chain skips them. Inside, the keys move a
    // current line (keyPressEvent), so the boxes and arrows never take the focus themselves.
    setFocusPolicy(Qt::ClickFocus);
    m_selectAll->setFocusPolicy(Qt::NoFocus);
    for (const Row& row : std::as_const(m_rows))
        row.check->setFocusPolicy(Qt::NoFocus);
    m_previous->setFocusPolicy(Qt::NoFocus);
    m_next->setFocusPolicy(Qt::NoFocus);
    refresh();
}

int FilesTableCard::cardHeight(int rowsPerPage) {
    return 2 * frame + headingHeight + separator + rowsPerPage * rowHeight + separator + footerHeight;
}

QWidget* FilesTableCard::makeHeading() {
    auto* heading = new QWidget(this);
    heading->setObjectName(u"groupHeading"_s);
    heading->setFixedHeight(headingHeight);

    m_selectAll = new SelectAllBox(heading);
    m_selectAll->setObjectName(u"selectAllBox"_s);
    m_selectAll->setTristate(true);
    pressOnEnter(m_selectAll);
    // The state, not the click: a screen reader's Toggle action changes the box without clicking it.
    connect(m_selectAll, &QCheckBox::stateChanged, this, &FilesTableCard::onSelectAllChanged);

    // The icon above the extension.
    auto* kind = new QWidget(heading);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->setSpacing(2);
    const char16_t glyph = groupGlyph(m_table->extension);
    m_icon = MaterialIcons::label(glyph, 32, AppTheme::primary(), kind);
    m_icon->setObjectName(u"groupIcon"_s);
    m_extension = new ElidedLabel(Qt::ElideRight, kind);
    m_extension->setObjectName(u"groupExtension"_s);
    m_extension->setFont(AppTheme::font(16, QFont::Medium));
    kindLayout->addWidget(m_icon, 0, Qt::AlignLeft);
    kindLayout->addWidget(m_extension);

    // The totals at the right.
    auto* totals = new QWidget(heading);
    auto* totalsLayout = new QVBoxLayout(totals);
    totalsLayout->setContentsMargins(0, 0, 0, 0);
    totalsLayout->setSpacing(2);
    m_count = makeTextLabel(u"groupCount"_s,
                            TextLabelStyle(AppTheme::font(16, QFont::Medium)).withAlignment(Qt::AlignRight), totals);
    m_size = makeTextLabel(
        u"groupSize"_s,
        TextLabelStyle(AppTheme::font(14)).withColor(AppTheme::textSecondary()).withAlignment(Qt::AlignRight), totals);
    totalsLayout->addStretch(1);
    totalsLayout->addWidget(m_count);
    totalsLayout->addWidget(m_size);
    totalsLayout->addStretch(1);

    auto* layout = new QHBoxLayout(heading);
    layout->setContentsMargins(sidePadding, 6, sidePadding + 4, 6);
    layout->setSpacing(16);
    layout->addWidget(m_selectAll, 0, Qt::AlignVCenter);
    layout->addWidget(kind, 1, Qt::AlignVCenter);
    layout->addWidget(totals, 0, Qt::AlignVCenter);
    return heading;
}

FilesTableCard::Row FilesTableCard::makeRow(int slot) {
    auto* box = new RowBox(this);
    box->setObjectName(u"fileRow%1"_s.arg(slot));
    box->setFixedHeight(rowHeight);
    auto* check = new QCheckBox(box);
    check->setObjectName(u"fileCheck"_s);
    pressOnEnter(check);
    connect(check, &QCheckBox::toggled, this, [this, slot](bool checked) { onRowToggled(slot, checked); });
    box->check = check;
    auto* name = new ElidedLabel(Qt::ElideRight, box);
    name->setObjectName(u"fileName"_s);
    name->setFont(AppTheme::font(15));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(sidePadding, 0, sidePadding, 0);
    layout->setSpacing(16);
    layout->addWidget(check, 0, Qt::AlignVCenter);
    layout->addWidget(name, 1, Qt::AlignVCenter);
    return Row{box, check, name};
}

QWidget* FilesTableCard::makeFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(u"pageControls"_s);
    footer->setFixedHeight(footerHeight);
    m_range = makeTextLabel(u"pageRange"_s, TextLabelStyle(AppTheme::font(13)), footer);
    const auto makeArrow = [this, footer](const QString& objectName, char16_t glyph) {
        auto* button = new QToolButton(footer);
        button->setObjectName(objectName);
        button->setIcon(MaterialIcons::icon(glyph, AppTheme::textPrimary(), 24));
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        pressOnEnter(button);
        return button;
    };
    m_previous = makeArrow(u"previousPage"_s, chevronLeft);
    m_next = makeArrow(u"nextPage"_s, chevronRight);
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });

    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(sidePadding, 0, sidePadding, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(m_range, 0, Qt::AlignVCenter);
    layout->addSpacing(16);
    layout->addWidget(m_previous, 0, Qt::AlignVCenter);
    layout->addWidget(m_next, 0, Qt::AlignVCenter);
    return footer;
}

int FilesTableCard::pageCount() const {
    const int perPage = m_table->rowsPerPage();
    return perPage == 0 ? 1 : static_cast<int>((m_table->rowCount() + perPage - 1) / perPage);
}

void FilesTableCard::setPage(int page) {
    page = qBound(0, page, pageCount() - 1);
    if (page == m_page)
        return;
    // A page arrow that is about to be disabled hands the focus to the other one, not to the next table.
    if ((m_next->hasFocus() && page == pageCount() - 1) || (m_previous->hasFocus() && page == 0))
        (m_next->hasFocus() ? m_previous : m_next)->setFocus(Qt::TabFocusReason);
    m_page = page;
    refresh();
    // The current line holds another file now.
    if (m_current >= 0)
        announceCurrentLine();
    emit pageChanged(m_page);
}

QList<QWidget*> FilesTableCard::focusableControls() const {
    return {const_cast<FilesTableCard*>(this)};
}

int FilesTableCard::visibleRowCount() const {
    int count = 0;
    for (const Row& row : m_rows)
        count += row.check->isVisibleTo(this) ? 1 : 0;
    return count;
}

std::optional<FilesTableRow> FilesTableCard::fileOnLine(int line) const {
    if (!m_table || line < 0 || line >= visibleRowCount())
        return std::nullopt;
    const qsizetype index = qsizetype(m_page) * m_table->rowsPerPage() + line;
    if (index >= m_table->rowCount())
        return std::nullopt;
    return m_table->getRow(index);
}

QWidget* FilesTableCard::currentControl() const {
    return m_current < 0 ? static_cast<QWidget*>(m_selectAll) : m_rows.at(m_current).check;
}

void FilesTableCard::setCurrentLine(int line) {
    line = qBound(-1, line, visibleRowCount() - 1);
    if (line == m_current)
        return;
    const int previous = m_current;
    m_current = line;
    update();
    // The current line is the table's selection.
    tellAboutLine(previous, QAccessible::SelectionRemove);
    tellAboutLine(m_current, QAccessible::SelectionAdd);
    announceCurrentLine();
}

void FilesTableCard::announceCurrentLine() {
    if (!hasFocus() || !QAccessible::isActive())
        return;
    // The current line is what a screen reader reads: the select-all box, or the line's cell with its file, its
    // tick and its row.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* line = table ? table->focusChild() : nullptr;
    if (!line)
        return;
    QAccessibleEvent event(line, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* FilesTableCard::accessibleLine(int line) {
    // Only while a screen reader listens: the interfaces are made when first asked for.
    if (!QAccessible::isActive())
        return nullptr;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    return table && table->tableInterface() ? table->tableInterface()->cellAt(line, 0) : nullptr;
}

void FilesTableCard::tellAboutLine(int line, QAccessible::Event change) {
    if (QAccessibleInterface* cell = accessibleLine(line)) {
        QAccessibleEvent event(cell, change);
        QAccessible::updateAccessibility(&event);
    }
}

void FilesTableCard::announceLineChecked(int line) {
    if (QAccessibleInterface* cell = accessibleLine(line)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(cell, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void FilesTableCard::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
    // After the focus event that Qt sends for the table itself once this returns, so that the current line is
    // what a screen reader is left on; the table's name and range are read on the way in.
    QMetaObject::invokeMethod(this, &FilesTableCard::announceCurrentLine, Qt::QueuedConnection);
}

void FilesTableCard::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void FilesTableCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentLine(m_current - 1);
        break;
    case Qt::Key_Down:
        setCurrentLine(m_current + 1);
        break;
    case Qt::Key_Home:
        setCurrentLine(-1);
        break;
    case Qt::Key_End:
        setCurrentLine(visibleRowCount() - 1);
        break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        setPage(m_page - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        setPage(m_page + 1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & ~Qt::KeypadModifier) {
            QWidget::keyPressEvent(event);
            return;
        }
        // The box tells of its new state (the select-all box) or the line does (onRowToggled).
        if (auto* box = qobject_cast<QCheckBox*>(currentControl()))
            box->click();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void FilesTableCard::refresh() {
    if (!m_table)
        return;
    MyFilesTable& table = *m_table;
    const qsizetype count = table.rowCount();
    const int perPage = table.rowsPerPage();
    const qsizetype first = qsizetype(m_page) * perPage;
    const bool pageTurned = m_shownFirst >= 0 && first != m_shownFirst;

    // The boxes are set from the job here; their change signals must not write the same state back.
    const QScopedValueRollback refreshing(m_refreshing, true);
    const qint64 ticked = table.totalFiles();
    m_selectAll->setCheckState(ticked >= count ? Qt::Checked : ticked <= 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    m_extension->setFullText(u"."_s + table.extension);
    m_size->setText(bytesToSize(table.totalSize()));

    for (int slot = 0; slot < m_rows.size(); ++slot) {
        const Row& row = m_rows.at(slot);
        const qsizetype index = first + slot;
        const bool present = index < count;
        row.check->setVisible(present);
        row.name->setVisible(present);
        if (!present)
            continue;
        const FilesTableRow shown = table.getRow(index);
        row.check->setChecked(shown.selected);
        row.name->setFullText(shown.name);
        row.check->setAccessibleName(shown.name);
    }
    m_shownFirst = first;
    // A shorter last page keeps the current line on a row that exists.
    m_current = qMin(m_current, visibleRowCount() - 1);
    update();
    // Readers keep the names that they have read until told that they changed. (The number of rows they ask for
    // each time; Qt's children-changed signal would not be understood anyway.)
    for (int line = 0; pageTurned && line < visibleRowCount(); ++line)
        tellAboutLine(line, QAccessible::NameChanged);
    const qsizetype last = qMin(first + perPage, count);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(last < count);

    const AppLocalizations* texts = catalogueAt(this);
    if (!texts)
        return;
    m_count->setText(QString::number(ticked) + u" "_s + texts->pageSelectFilesFiles());
    m_range->setText(QString::number(first + 1) + u"–"_s + QString::number(last) + texts->pageFilesTableOf() +
                     QString::number(count));
    m_selectAll->setAccessibleName(texts->pageFilesTableSelectAll() + u" ."_s + table.extension);
    setAccessibleName(u"."_s + table.extension);
    setAccessibleDescription(m_range->text());
    m_selectAll->setToolTip(texts->pageFilesTableSelectAll());
    m_previous->setAccessibleName(texts->pageFilesTablePreviousPage());
    m_previous->setToolTip(texts->pageFilesTablePreviousPage());
    m_next->setAccessibleName(texts->pageFilesTableNextPage());
    m_next->setToolTip(texts->pageFilesTableNextPage());
    // The range is no stop of its own: the page arrows, which change it, carry it to a screen reader.
    m_previous->setAccessibleDescription(m_range->text());
    m_next->setAccessibleDescription(m_range->text());
}

void FilesTableCard::onRowToggled(int slot, bool checked) {
    if (m_table && !m_refreshing) {
        const qsizetype index = qsizetype(m_page) * m_table->rowsPerPage() + slot;
        if (index < m_table->rowCount())
            m_table->getRow(index).onSelectChanged(checked);
    }
    // Told once the job has the tick, which is where the line's cell reads it; also when a turned page puts a file
    // ticked otherwise on the line, since readers keep the states that they have read. Not while the lines are
    // first filled.
    if (m_shownFirst >= 0)
        announceLineChecked(slot);
}

void FilesTableCard::onSelectAllChanged(int state) {
    // The partial state only ever comes from the totals.
    if (!m_table || m_refreshing || state == Qt::PartiallyChecked)
        return;
    m_table->_selectAll(state == Qt::Checked);
}

void FilesTableCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

void FilesTableCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::divider(), frame));
    painter.setBrush(AppTheme::surface());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (!hasFocus())
        return;
    // The focus ring around the current line.
    const QWidget* line = m_current < 0 ? m_selectAll->parentWidget() : m_rows.at(m_current).box;
    painter.setPen(QPen(AppTheme::focusRing(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(line->geometry()).adjusted(3, 3, -3, -3), 4, 4);
}
