#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// One grid row: up to 51 text cells, cell N shown in column N. Only the
// cells up to the last one set are held (a plan row uses 11, a log row 16);
// the others read as empty.
constexpr int cGridCellCount = 51;
class TGridCells
{
public:
    const QString &operator[](size_t AIndex) const
    {
        static const QString empty;
        return AIndex < FCells.size() ? FCells[AIndex] : empty;
    }
    // Sets a cell; a row's first cells make room for ARowCells at once.
    void Set(size_t AIndex, const QString &AValue, size_t ARowCells);

private:
    std::vector<QString> FCells;
};
struct TGridData
{
    TGridCells value;
};
using PGridData = TGridData *;

// Rows made apart from any grid, on any thread, for a grid to take in whole.
class TGridRows
{
public:
    void Reserve(int ACount) { FRows.reserve(size_t(ACount)); }
    // A row: ALabel in cell 0, ACells from cell 1 on. A text that repeats the
    // one above it in its column (a kind, a status, a music file) shares
    // that row's copy.
    void Add(const QString &ALabel, const QStringList &ACells);
    // A row of ACount cells with ALabel in cell 0, the others to be set.
    TGridCells &Add(const QString &ALabel, size_t ACount);
    int Count() const { return int(FRows.size()); }

private:
    friend class TGridModel;
    std::vector<std::unique_ptr<TGridData>> FRows;
    std::vector<QString> FLastText;
};

// A column of a grid as the header shows it.
struct TGridColumn
{
    QString Caption;
    int Width = 0;
    bool Visible = true;
};

// The rows of one grid, addressed by column and row position in the order
// shown. Rows keep their TGridData at a fixed address for their whole life,
// so a PGridData stays valid across sorts; positions change with sorting.
class TGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TGridModel(QObject *AParent = nullptr);
    ~TGridModel() override;

    // Qt's model interface
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &AParent) const override;
    void fetchMore(const QModelIndex &AParent) override;

    // Rows not yet in the grid: AFetch appends the next of them, and sets
    // this again while more remain. The view asks for them as it is
    // scrolled to the end; a sort fetches them all first. Cleared with the
    // rows.
    void SetMoreRows(std::function<void()> AFetch) { FFetchMore = std::move(AFetch); }
    // While held (the holds may nest), a view is told there are no more
    // rows to fetch.
    void HoldFetch(bool AHeld) { FFetchHolds += AHeld ? 1 : -1; }
    bool HasMoreRows() const { return bool(FFetchMore); }
    void FetchAllRows();

    // Columns
    void AddColumn(const QString &AText, int AWidth, bool AIsVisible);
    void ClearColumns();
    const TGridColumn &Column(int AIndex) const { return FColumns.at(size_t(AIndex)); }

    // Rows
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    void AddRow(int ACount);
    // Takes the rows in after those held, or in place of them; a sorted grid
    // puts them in its order.
    void TakeRows(TGridRows &&ARows, bool AAppend);
    void DeleteRow(int APos);
    PGridData GetNodeOnRow(int ARow) const;
    QString GetCell(int ACol, int ARow) const;
    void SetCell(int ACol, int ARow, const QString &AValue);
    // The text of a cell without a copy; an empty text outside the grid.
    const QString &CellText(int ACol, int ARow) const;
    // Changes with every change of the rows or their cells.
    quint64 Revision() const { return FRevision; }
    int RowCount() const { return int(FRows.size()); }
    // Position of a live row, -1 when it is no longer in the grid.
    int RowOfNode(PGridData ANode) const;

    // Every row gets a number when it is added, higher than any before it,
    // whatever order the grid is shown in: the order of a queue.
    quint64 RowSeq(int ARow) const;
    // Position of the row with that number, -1 when it is gone.
    int RowOfSeq(quint64 ASeq) const;
    // Position of the row added first of those still in the grid, -1 when
    // the grid is empty.
    int FirstAddedRow() const;

    // Sorting. The direction is one per grid and starts ascending; every
    // header click toggles it.
    void SetIsSort(bool AIsSort) { FIsSort = AIsSort; }
    int SortColumn() const { return FSortColumn; }
    Qt::SortOrder SortDirection() const
    {
        return FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    // A click on the header: sorts by AColumn in the toggled direction when
    // sorting is on, the button is the left one and AColumn is a column.
    // True when it sorted.
    bool HeaderClick(int AColumn, Qt::MouseButton AButton);
    // Sorts by the sort column and direction; nothing without a sort column.
    void Sort();

    // The sort rules
    static bool IsNumber(const QString &AText);
    static int CompareCells(const QString &A, const QString &B);

private:
    void EmitPendingChanges();

    struct TRow
    {
        std::unique_ptr<TGridData> Data;
        quint64 Seq;
    };
    std::vector<TRow> FRows;
    std::vector<TGridColumn> FColumns;
    quint64 FNextSeq = 1;
    quint64 FRevision = 0;
    int FUpdateCount = 0;
    bool FChangesPending = false;
    bool FIsSort = true;
    int FSortColumn = -1;
    bool FSortAscending = true;
    std::function<void()> FFetchMore;
    int FFetchHolds = 0;
    // Within an update, the text each column was last given: a text that
    // repeats the one before (a row's kind, status, music) shares its copy.
    std::vector<QString> FLastText;
};

// The grid as a table of text cells, the way the program's code drives every
// grid. It keeps no data of its own: the cells live in the grid's model.
class TVirtualTreeAdapter
{
public:
    TVirtualTreeAdapter(TGridModel *AVirtualTree, bool AIsSort);

    TGridModel *Tree() const { return FVST; }
    void SetIsSort(bool AIsSort) { FVST->SetIsSort(AIsSort); }

    void Clear() { FVST->Clear(); }
    void BeginUpdate() { FVST->BeginUpdate(); }
    void EndUpdate() { FVST->EndUpdate(); }
    void AddColumn(const QString &AText, int AWidth, bool AIsVisible)
    {
        FVST->AddColumn(AText, AWidth, AIsVisible);
    }
    void AddRow(int ACount) { FVST->AddRow(ACount); }
    void DeleteRow(int APos) { FVST->DeleteRow(APos); }
    PGridData GetNodeOnRow(int ARow) const { return FVST->GetNodeOnRow(ARow); }
    QString GetCell(int ACol, int ARow) const { return FVST->GetCell(ACol, ARow); }
    void SetCell(int ACol, int ARow, const QString &AValue) { FVST->SetCell(ACol, ARow, AValue); }
    int RowCount() const { return FVST->RowCount(); }

private:
    TGridModel *FVST;
};
