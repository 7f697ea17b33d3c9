#pragma once

#include "core/GridModel.h"

#include <QColor>
#include <QTreeView>
#include <functional>

// The view under every grid: a flat list of rows over its own TGridModel,
// with 30 px rows and header, grid lines, full-row selection without a focus
// rectangle, header-click sorting, tooltips for cut texts and a hook for the
// colour of each cell's text and of each row's background.
class TGridView : public QTreeView
{
    Q_OBJECT
public:
    explicit TGridView(QWidget *AParent = nullptr);

    TGridModel *Model() const { return FModel; }

    // Called for every cell before its text is drawn: may change AColor.
    using TDrawTextHandler = std::function<void(TGridView *ASender, int ARow, int AColumn,
                                                const QString &AText, QColor &AColor)>;
    // Called before a row's background is painted: true with AColor set fills
    // the row with that colour.
    using TBeforeItemEraseHandler =
        std::function<bool(TGridView *ASender, int ARow, QColor &AColor)>;
    TDrawTextHandler OnDrawText;
    // Called for every cell drawn: the text shown in place of the cell's
    // own, which stays as it is.
    using TDisplayTextHandler = std::function<QString(const TGridView *ASender, int ARow,
                                                      int AColumn, const QString &AText)>;
    TDisplayTextHandler OnDisplayText;
    TBeforeItemEraseHandler OnBeforeItemErase;
    // Whether moving the pointer repaints the whole grid (otherwise only the
    // rows whose hot state changed).
    bool InvalidateOnMouseMove = true;

    // The row under the mouse pointer, -1 for none.
    int HotRow() const { return FHotRow; }
    // The colour a cell's text is drawn in.
    QColor TextColorAt(int ARow, int AColumn) const;
    // The colour a row's background is filled with; invalid for the normal one.
    QColor RowColorAt(int ARow) const;
    // Keeps the view at least tall enough for the header, ARows rows and the
    // horizontal scroll bar.
    void SetMinimumRows(int ARows);
    // The row that has the focus, -1 for none.
    int FocusedRow() const;
    // Focuses and selects ARow; -1 (or a row not in the grid) leaves no row
    // focused or selected.
    void FocusRow(int ARow);
    void ClearFocusedRow();
    // Sets the hot row from where the pointer is now (after a menu closed).
    void RefreshHotRow();
    // Opens the grid's menu at the focused row (menu key, Shift+F10).
    void OpenMenuAtFocus();
    QModelIndex indexAt(const QPoint &APoint) const override;
    void doItemsLayout() override;

    // Keys on the grid: Enter or F2, and Delete. Unset, the key does what
    // the view does by default.
    std::function<void(TGridView *ASender)> OnEditKey;
    std::function<void(TGridView *ASender)> OnDeleteKey;

protected:
    void focusInEvent(QFocusEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    bool event(QEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    bool viewportEvent(QEvent *AEvent) override;
    void drawRow(QPainter *APainter, const QStyleOptionViewItem &AOption,
                 const QModelIndex &AIndex) const override;

private:
    void ApplyColumns(int AFirst, int ALast);
    void SetHotRow(int ARow);
    void HeaderClicked(int ASection);

    TGridModel *FModel;
    int FHotRow = -1;
};
