#include "gui/GridView.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

constexpr int cRowHeight = 30;
constexpr int cHeaderHeight = 30;
constexpr int cFontPointSize = 10;

// Draws each cell's text in the colour its grid decides, never with a focus
// rectangle, 30 px high.
class TGridDelegate : public QStyledItemDelegate
{
public:
    explicit TGridDelegate(TGridView *AView) : QStyledItemDelegate(AView), FView(AView) {}

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
               const QModelIndex &AIndex) const override
    {
        QStyleOptionViewItem option(AOption);
        option.state &= ~QStyle::State_HasFocus;
        const QColor color = FView->TextColorAt(AIndex.row(), AIndex.column());
        option.palette.setColor(QPalette::Text, color);
        if (color != FView->palette().color(QPalette::Text))
            option.palette.setColor(QPalette::HighlightedText, color);
        QStyledItemDelegate::paint(APainter, option, AIndex);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (FView->OnDisplayText)
            AOption->text =
                FView->OnDisplayText(FView, AIndex.row(), AIndex.column(), AOption->text);
    }

public:
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
        size.setHeight(cRowHeight);
        return size;
    }

private:
    TGridView *FView;
};

} // namespace

void TGridView::doItemsLayout()
{
    // The tree view fetches more rows at every layout, in sight or not:
    // here they are fetched only while the end of the rows is in sight.
    FModel->HoldFetch(true);
    QTreeView::doItemsLayout();
    FModel->HoldFetch(false);
    if (FModel->canFetchMore(QModelIndex()) &&
        verticalScrollBar()->value() >= verticalScrollBar()->maximum())
        FModel->fetchMore(QModelIndex());
}

TGridView::TGridView(QWidget *AParent) : QTreeView(AParent), FModel(new TGridModel(this))
{
    // Before the selection model is made, so that this runs first: a row
    // that leaves the grid takes the focus with it, no neighbour inherits it.
    connect(FModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int AFirst, int ALast) {
                const int focused = FocusedRow();
                if (focused >= AFirst && focused <= ALast)
                    ClearFocusedRow();
            });
    setModel(FModel);
    setItemDelegate(new TGridDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setTextElideMode(Qt::ElideRight);

    QFont gridFont = font();
    gridFont.setPointSize(cFontPointSize);
    setFont(gridFont);

    QHeaderView *head = header();
    head->setFont(gridFont);
    head->setFixedHeight(cHeaderHeight);
    head->setSectionsMovable(true);
    head->setSectionsClickable(true);
    head->setHighlightSections(false);
    head->setStretchLastSection(false);
    head->setSectionResizeMode(QHeaderView::Interactive);
    head->setSortIndicatorShown(false);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(head, &QHeaderView::sectionClicked, this, &TGridView::HeaderClicked);

    connect(FModel, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int AFirst, int ALast) { ApplyColumns(AFirst, ALast); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        FHotRow = -1;
        scrollToTop();
    });
}

void TGridView::ApplyColumns(int AFirst, int ALast)
{
    for (int col = AFirst; col <= ALast; ++col) {
        const TGridColumn &column = FModel->Column(col);
        header()->resizeSection(col, column.Width);
        setColumnHidden(col, !column.Visible);
    }
}

void TGridView::HeaderClicked(int ASection)
{
    // Qt reports only left clicks on a section; the model still checks the
    // button and its own sort switch.
    if (FModel->HeaderClick(ASection, Qt::LeftButton)) {
        header()->setSortIndicatorShown(true);
        header()->setSortIndicator(FModel->SortColumn(), FModel->SortDirection());
    } else {
        // Undo the indicator flip the header makes by itself.
        header()->setSortIndicator(FModel->SortColumn(), FModel->SortDirection());
    }
}

QColor TGridView::TextColorAt(int ARow, int AColumn) const
{
    QColor color = palette().color(QPalette::Text);
    if (OnDrawText)
        OnDrawText(const_cast<TGridView *>(this), ARow, AColumn, FModel->GetCell(AColumn, ARow),
                   color);
    return color;
}

QColor TGridView::RowColorAt(int ARow) const
{
    QColor color;
    if (OnBeforeItemErase && OnBeforeItemErase(const_cast<TGridView *>(this), ARow, color))
        return color;
    return QColor();
}

void TGridView::SetMinimumRows(int ARows)
{
    setMinimumHeight(cHeaderHeight + ARows * cRowHeight +
                     horizontalScrollBar()->sizeHint().height() + 2 * frameWidth());
}

int TGridView::FocusedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TGridView::focusInEvent(QFocusEvent *AEvent)
{
    // Taking the keyboard focus does not focus a row by itself: commands act
    // on a row only after the user picked it.
    const bool hadRow = currentIndex().isValid();
    QTreeView::focusInEvent(AEvent);
    if (!hadRow && currentIndex().isValid() && AEvent->reason() != Qt::MouseFocusReason)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QModelIndex TGridView::indexAt(const QPoint &APoint) const
{
    // The whole line of a row counts, also right of its last column.
    const QModelIndex index = QTreeView::indexAt(APoint);
    if (index.isValid() || APoint.x() < 0 || APoint.x() >= viewport()->width())
        return index;
    const QHeaderView *head = header();
    for (int visual = head->count() - 1; visual >= 0; --visual) {
        const int logical = head->logicalIndex(visual);
        if (head->isSectionHidden(logical))
            continue;
        const int right = head->sectionViewportPosition(logical) + head->sectionSize(logical);
        if (APoint.x() < right)
            return index;
        return QTreeView::indexAt(QPoint(right - 1, APoint.y()));
    }
    return index;
}

void TGridView::ClearFocusedRow()
{
    selectionModel()->clear();
}

void TGridView::FocusRow(int ARow)
{
    if (ARow < 0 || ARow >= FModel->rowCount()) {
        ClearFocusedRow();
        return;
    }
    selectionModel()->setCurrentIndex(FModel->index(ARow, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
}

void TGridView::mousePressEvent(QMouseEvent *AEvent)
{
    // A right click makes the row under the pointer the focused one before
    // the menu opens, so a command acts on the row the user pointed at; on
    // empty space it leaves no row focused. Left and middle clicks focus and
    // select the row as usual.
    if (AEvent->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        FocusRow(indexAt(AEvent->position().toPoint()).row());
        AEvent->accept();
        return;
    }
    QTreeView::mousePressEvent(AEvent);
}

void TGridView::mouseMoveEvent(QMouseEvent *AEvent)
{
    SetHotRow(indexAt(AEvent->position().toPoint()).row());
    QTreeView::mouseMoveEvent(AEvent);
}

void TGridView::RefreshHotRow()
{
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    SetHotRow(viewport()->rect().contains(pos) && viewport()->underMouse() ? indexAt(pos).row()
                                                                           : -1);
}

void TGridView::keyPressEvent(QKeyEvent *AEvent)
{
    const bool plain =
        AEvent->modifiers() == Qt::NoModifier || AEvent->modifiers() == Qt::KeypadModifier;
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (plain && OnEditKey) {
            OnEditKey(this);
            return;
        }
        break;
    case Qt::Key_Delete:
        if (plain && OnDeleteKey) {
            OnDeleteKey(this);
            return;
        }
        break;
    case Qt::Key_F10:
        if (AEvent->modifiers() == Qt::ShiftModifier) {
            OpenMenuAtFocus();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(AEvent);
}

bool TGridView::event(QEvent *AEvent)
{
    // The menu key opens the menu at the focused row, not where the text
    // cursor of an editor would be.
    if (AEvent->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent *>(AEvent)->reason() == QContextMenuEvent::Keyboard) {
        OpenMenuAtFocus();
        return true;
    }
    return QTreeView::event(AEvent);
}

void TGridView::OpenMenuAtFocus()
{
    QPoint pos(0, 0);
    const int row = FocusedRow();
    if (row >= 0) {
        scrollTo(FModel->index(row, 0));
        const QRect rect = visualRect(FModel->index(row, 0));
        pos = QPoint(rect.left() + rect.height() / 2, rect.bottom());
    }
    emit customContextMenuRequested(pos);
}

void TGridView::leaveEvent(QEvent *AEvent)
{
    SetHotRow(-1);
    QTreeView::leaveEvent(AEvent);
}

void TGridView::SetHotRow(int ARow)
{
    if (ARow == FHotRow)
        return;
    const int previous = FHotRow;
    FHotRow = ARow;
    if (InvalidateOnMouseMove) {
        viewport()->update();
        return;
    }
    for (const int row : {previous, ARow}) {
        if (row < 0)
            continue;
        const QRect rect = visualRect(FModel->index(row, 0));
        viewport()->update(QRect(0, rect.top(), viewport()->width(), rect.height()));
    }
}

bool TGridView::viewportEvent(QEvent *AEvent)
{
    // The pointer left the rows (for the header too): no row is hot.
    if (AEvent->type() == QEvent::Leave)
        SetHotRow(-1);
    if (AEvent->type() == QEvent::ToolTip) {
        // Show the full text only of a cell whose text does not fit.
        auto *help = static_cast<QHelpEvent *>(AEvent);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QString text = FModel->GetCell(index.column(), index.row());
            const QRect rect = visualRect(index);
            const int margin =
                style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
            if (fontMetrics().horizontalAdvance(text) > rect.width() - 2 * margin) {
                QToolTip::showText(help->globalPos(), text, viewport(), rect);
                return true;
            }
        }
        QToolTip::hideText();
        AEvent->ignore();
        return true;
    }
    return QTreeView::viewportEvent(AEvent);
}

void TGridView::drawRow(QPainter *APainter, const QStyleOptionViewItem &AOption,
                        const QModelIndex &AIndex) const
{
    const QColor background = RowColorAt(AIndex.row());
    if (background.isValid())
        APainter->fillRect(AOption.rect, background);
    QTreeView::drawRow(APainter, AOption, AIndex);

    // Horizontal and vertical grid lines.
    const QColor lineColor = palette().color(QPalette::Mid);
    APainter->save();
    APainter->setPen(lineColor);
    const QRect rect = AOption.rect;
    APainter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    const QHeaderView *head = header();
    for (int visual = 0; visual < head->count(); ++visual) {
        const int logical = head->logicalIndex(visual);
        if (head->isSectionHidden(logical))
            continue;
        const int x = head->sectionViewportPosition(logical) + head->sectionSize(logical) - 1;
        APainter->drawLine(x, rect.top(), x, rect.bottom());
    }
    APainter->restore();
}
