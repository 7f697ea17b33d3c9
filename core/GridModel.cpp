/*
 * Holds a grid's rows as text cells behind Qt's table-model interface and keeps them in a stable
 * sort by one column. Each row is owned through a unique_ptr in FRows and gets a number from
 * FNextSeq that is never reused, so both a PGridData and a RowSeq still find the row after
 * re-sorting. Changes made between BeginUpdate and EndUpdate are gathered into one whole-grid
 * dataChanged and one sort at the outermost EndUpdate. Rows can also be built apart in a TGridRows
 * and moved in whole by TakeRows, and further rows can be pulled in lazily through the fetch
 * callback.
 */
#include "core/GridModel.h"

#include <algorithm>
#include <cmath>

namespace {

// What a cell compares as: its number when it reads as one, its text always.
struct TSortKey
{
    // True when the cell text passed IsNumber; Number only means something then.
    bool IsNumber;
    double Number;
    QString Text;
};

// Two numeric cells compare by value; if either one is not a number, both are compared as text
// through CompareCells, so "10" against "abc" compares as text.
int CompareKeys(const TSortKey &A, const TSortKey &B)
{
    if (A.IsNumber && B.IsNumber) {
        // The difference rounded to an integer, halves to even; only its
        // sign matters.
        const double diff = std::nearbyint(A.Number - B.Number);
        // For example, 3.5 against 2.0 gives 1.5, which rounds to 2, so greater; 2.5 against 2.0
        // gives 0.5, which rounds to 0, so equal.
        return diff > 0 ? 1 : (diff < 0 ? -1 : 0);
    }
    return TGridModel::CompareCells(A.Text, B.Text);
}

// A stable merge sort that stays within bounds whatever the comparison
// answers; the number rule is not transitive (1.2 = 1.4 = 1.8 but 1.2 < 1.8).
template <typename TLess>
void MergeSort(std::vector<int> &AItems, std::vector<int> &ABuffer, size_t AFrom, size_t ATo,
               TLess ALess)
{
    // ATo is one past the last index, and a range of zero or one item is already sorted.
    if (ATo - AFrom < 2)
        return;
    const size_t mid = AFrom + (ATo - AFrom) / 2;
    MergeSort(AItems, ABuffer, AFrom, mid, ALess);
    MergeSort(AItems, ABuffer, mid, ATo, ALess);
    size_t i = AFrom, j = mid, k = AFrom;
    // The right item is taken only when it is strictly less than the left, so equal items keep
    // their order; i and j are bounded by the loop tests alone, never by what the comparison
    // answers.
    while (i < mid && j < ATo)
        ABuffer[k++] = ALess(AItems[j], AItems[i]) ? AItems[j++] : AItems[i++];
    while (i < mid)
        ABuffer[k++] = AItems[i++];
    while (j < ATo)
        ABuffer[k++] = AItems[j++];
    // ABuffer must be at least as long as AItems; only the merged range is copied back.
    std::copy(ABuffer.begin() + long(AFrom), ABuffer.begin() + long(ATo),
              AItems.begin() + long(AFrom));
}

} // namespace

TGridModel::TGridModel(QObject *AParent) : QAbstractTableModel(AParent) {}

TGridModel::~TGridModel() = default;

int TGridModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : RowCount();
}

int TGridModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FColumns.size());
}

QVariant TGridModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole))
        return QVariant();
    return GetCell(AIndex.column(), AIndex.row());
}

QVariant TGridModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (AOrientation != Qt::Horizontal || ASection < 0 || ASection >= int(FColumns.size()))
        return QVariant();
    if (ARole == Qt::DisplayRole)
        return FColumns[size_t(ASection)].Caption;
    return QVariant();
}

void TGridModel::AddColumn(const QString &AText, int AWidth, bool AIsVisible)
{
    const int col = int(FColumns.size());
    beginInsertColumns(QModelIndex(), col, col);
    FColumns.push_back(TGridColumn{AText, AWidth, AIsVisible});
    endInsertColumns();
}

void TGridModel::ClearColumns()
{
    if (FColumns.empty())
        return;
    beginRemoveColumns(QModelIndex(), 0, int(FColumns.size()) - 1);
    FColumns.clear();
    endRemoveColumns();
}

bool TGridModel::canFetchMore(const QModelIndex &AParent) const
{
    // While a hold is on, the view sees no more rows even when a fetch is waiting.
    return !AParent.isValid() && FFetchMore && FFetchHolds == 0;
}

void TGridModel::fetchMore(const QModelIndex &AParent)
{
    // Holds are not checked here, so FetchAllRows fetches everything even while the view is held
    // off.
    if (AParent.isValid() || !FFetchMore)
        return;
    // The fetch sets the next one itself when more remain.
    const std::function<void()> fetch = std::exchange(FFetchMore, {});
    // The callback runs from a local copy, so it may set FFetchMore again while it runs; if it
    // sets nothing, the grid has no more rows.
    fetch();
}

void TGridModel::FetchAllRows()
{
    while (FFetchMore)
        fetchMore(QModelIndex());
}

void TGridModel::Clear()
{
    beginResetModel();
    // Rows still waiting to be fetched are dropped along with the held ones; FNextSeq is not
    // reset, so row numbers stay unique across clears.
    FFetchMore = {};
    FRows.clear();
    ++FRevision;
    endResetModel();
}

void TGridModel::BeginUpdate()
{
    ++FUpdateCount;
}

void TGridModel::EndUpdate()
{
    // An EndUpdate with no matching BeginUpdate is ignored.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount > 0)
        return;
    // Texts are shared only within one outermost bracket; after that, a single whole-grid change
    // and one sort stand for every change made inside it.
    FLastText.clear();
    EmitPendingChanges();
    Sort();
}

void TGridModel::EmitPendingChanges()
{
    if (!FChangesPending)
        return;
    FChangesPending = false;
    // Nothing is signalled for a grid with no rows or no columns.
    if (!FRows.empty() && !FColumns.empty())
        emit dataChanged(index(0, 0), index(RowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void TGridModel::AddRow(int ACount)
{
    if (ACount <= 0)
        return;
    const int first = RowCount();
    beginInsertRows(QModelIndex(), first, first + ACount - 1);
    FRows.reserve(FRows.size() + size_t(ACount));
    for (int i = 0; i < ACount; ++i)
        FRows.push_back(TRow{std::make_unique<TGridData>(), FNextSeq++});
    ++FRevision;
    endInsertRows();
    // Outside an update bracket a sorted grid takes the new rows into its
    // order at once.
    if (FUpdateCount == 0)
        Sort();
}

void TGridRows::Add(const QString &ALabel, const QStringList &ACells)
{
    auto row = std::make_unique<TGridData>();
    // Cell 0 holds the label, so ten cells make a row of eleven; that count sizes the row's
    // storage at its first Set.
    const size_t count = size_t(ACells.size()) + 1;
    if (FLastText.size() < count)
        FLastText.resize(count);
    row->value.Set(0, ALabel, count);
    for (size_t c = 1; c < count; ++c) {
        // Assigning only when the text differs leaves equal texts sharing the copy already held,
        // because QString shares its data on copy.
        QString &last = FLastText[c];
        const QString &text = ACells.at(qsizetype(c - 1));
        if (last != text)
            last = text;
        row->value.Set(c, last, count);
    }
    FRows.push_back(std::move(row));
}

TGridCells &TGridRows::Add(const QString &ALabel, size_t ACount)
{
    FRows.push_back(std::make_unique<TGridData>());
    TGridCells &cells = FRows.back()->value;
    // The reference points into the row's heap TGridData, so it stays valid as more rows are added
    // to this TGridRows.
    cells.Set(0, ALabel, ACount);
    return cells;
}

void TGridModel::TakeRows(TGridRows &&ARows, bool AAppend)
{
    // Moving into a local leaves ARows empty on every path.
    TGridRows rows = std::move(ARows);
    // Replacing resets the whole model and drops any pending fetch. Appending inserts after the
    // last row and signals nothing when there are no rows; for example, with 5 rows held and 3
    // taken, rows 5 to 7 are announced.
    if (!AAppend) {
        beginResetModel();
        FFetchMore = {};
        FRows.clear();
    } else if (!rows.FRows.empty()) {
        beginInsertRows(QModelIndex(), RowCount(), RowCount() + rows.Count() - 1);
    }
    FRows.reserve(FRows.size() + rows.FRows.size());
    for (auto &data : rows.FRows)
        FRows.push_back(TRow{std::move(data), FNextSeq++});
    ++FRevision;
    if (!AAppend)
        endResetModel();
    else if (!rows.FRows.empty())
        endInsertRows();
    if (FUpdateCount == 0)
        Sort();
}

void TGridModel::DeleteRow(int APos)
{
    if (APos < 0 || APos >= RowCount())
        return;
    beginRemoveRows(QModelIndex(), APos, APos);
    // The row's TGridData is destroyed here, so a PGridData kept for it must not be read again;
    // RowOfNode only compares addresses.
    FRows.erase(FRows.begin() + APos);
    ++FRevision;
    endRemoveRows();
}

PGridData TGridModel::GetNodeOnRow(int ARow) const
{
    if (ARow < 0 || ARow >= RowCount())
        return nullptr;
    return FRows[size_t(ARow)].Data.get();
}

QString TGridModel::GetCell(int ACol, int ARow) const
{
    return CellText(ACol, ARow);
}

const QString &TGridModel::CellText(int ACol, int ARow) const
{
    static const QString empty;
    const PGridData node = GetNodeOnRow(ARow);
    // The bound is cGridCellCount, not the column count, so cells past the shown columns can still
    // be read.
    if (!node || ACol < 0 || ACol >= cGridCellCount)
        return empty;
    return node->value[size_t(ACol)];
}

void TGridCells::Set(size_t AIndex, const QString &AValue, size_t ARowCells)
{
    // An empty text set past the end is not stored, because such cells already read as empty.
    if (AIndex >= FCells.size()) {
        if (AValue.isEmpty())
            return;
        // Room for the whole row is made at its first growth; for example, setting cell 3 of an
        // 11-cell row reserves 11 and holds 4.
        if (FCells.capacity() == 0)
            FCells.reserve(std::max(AIndex + 1, ARowCells));
        FCells.resize(AIndex + 1);
    }
    FCells[AIndex] = AValue;
}

void TGridModel::SetCell(int ACol, int ARow, const QString &AValue)
{
    const PGridData node = GetNodeOnRow(ARow);
    if (!node || ACol < 0 || ACol >= cGridCellCount)
        return;
    if (FUpdateCount > 0) {
        if (FLastText.size() <= size_t(ACol))
            FLastText.resize(size_t(ACol) + 1);
        QString &last = FLastText[size_t(ACol)];
        if (last != AValue)
            last = AValue;
        node->value.Set(size_t(ACol), last, FColumns.size());
    } else {
        node->value.Set(size_t(ACol), AValue, FColumns.size());
    }
    // An out-of-range cell returns earlier and leaves the revision unchanged.
    ++FRevision;
    // Inside an update, the one whole-grid signal at EndUpdate covers this change; outside, only
    // this row is signalled and the grid is not re-sorted.
    if (FUpdateCount > 0)
        FChangesPending = true;
    else if (!FColumns.empty())
        emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1), {Qt::DisplayRole});
}

int TGridModel::RowOfNode(PGridData ANode) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Data.get() == ANode)
            return int(i);
    return -1;
}

quint64 TGridModel::RowSeq(int ARow) const
{
    // Row numbers start at 1, so 0 never names a row.
    if (ARow < 0 || ARow >= RowCount())
        return 0;
    return FRows[size_t(ARow)].Seq;
}

int TGridModel::RowOfSeq(quint64 ASeq) const
{
    for (size_t i = 0; i < FRows.size(); ++i)
        if (FRows[i].Seq == ASeq)
            return int(i);
    return -1;
}

int TGridModel::FirstAddedRow() const
{
    int first = -1;
    for (size_t i = 0; i < FRows.size(); ++i)
        if (first < 0 || FRows[i].Seq < FRows[size_t(first)].Seq)
            first = int(i);
    return first;
}

bool TGridModel::HeaderClick(int AColumn, Qt::MouseButton AButton)
{
    if (!FIsSort || AButton != Qt::LeftButton || AColumn < 0 || AColumn >= columnCount())
        return false;
    FSortColumn = AColumn;
    // Every click toggles the direction, even on another column; because the direction starts
    // ascending, a grid's first click sorts descending.
    FSortAscending = !FSortAscending;
    // The sort rules hold for the whole grid, not for the rows fetched so far.
    FetchAllRows();
    Sort();
    return true;
}

void TGridModel::Sort()
{
    // A grid that was never clicked has no sort column, so AddRow, TakeRows and EndUpdate leave
    // its order alone.
    if (FSortColumn < 0 || FRows.size() < 2)
        return;
    const size_t count = FRows.size();
    std::vector<TSortKey> keys;
    keys.reserve(count);
    for (const TRow &row : FRows) {
        const QString &text = row.Data->value[size_t(FSortColumn)];
        const bool isNumber = IsNumber(text);
        keys.push_back(TSortKey{isNumber, isNumber ? text.toDouble() : 0.0, text});
    }
    std::vector<int> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = int(i);
    std::vector<int> buffer(count);
    const bool ascending = FSortAscending;
    MergeSort(order, buffer, 0, count, [&](int A, int B) {
        const int result = CompareKeys(keys[size_t(A)], keys[size_t(B)]);
        // Descending asks for result > 0 instead of swapping the arguments, so equal rows keep
        // their order in both directions.
        return ascending ? result < 0 : result > 0;
    });

    // The views are warned before any row moves.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPos(count);
    std::vector<TRow> sorted(count);
    for (size_t i = 0; i < count; ++i) {
        // newPos maps each old position to its new one, for moving the persistent indexes below.
        newPos[size_t(order[i])] = int(i);
        sorted[i] = std::move(FRows[size_t(order[i])]);
    }
    FRows = std::move(sorted);
    ++FRevision;
    // Persistent indexes, such as the selection and the current row, follow their rows to the new
    // positions.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &idx : from)
        to << index(newPos[size_t(idx.row())], idx.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TGridModel::IsNumber(const QString &AText)
{
    // Only unsigned digits with at most one inner point count: "12.5" is a number, while ".5",
    // "5.", "-1", "1e3" and the empty text are not.
    if (AText.isEmpty() || AText.front() == '.' || AText.back() == '.')
        return false;
    int points = 0;
    for (const QChar ch : AText) {
        if (ch == '.') {
            if (++points > 1)
                return false;
        } else if (ch < '0' || ch > '9') {
            return false;
        }
    }
    return true;
}

int TGridModel::CompareCells(const QString &A, const QString &B)
{
    // Only the ASCII letters are folded (to upper case); everything else
    // compares by its UTF-16 code.
    auto fold = [](char16_t AChar) -> int {
        // Because only lower case is folded up, '_' (0x5F) sorts after 'a', which compares as 'A'
        // (0x41).
        return (AChar >= u'a' && AChar <= u'z') ? AChar - (u'a' - u'A') : AChar;
    };
    const qsizetype len = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < len; ++i) {
        const int diff = fold(A.at(i).unicode()) - fold(B.at(i).unicode());
        if (diff != 0)
            return diff;
    }
    // With a shared prefix, the shorter text is less: "ab" against "abc" gives -1. Callers get a
    // difference, not only -1, 0 or 1.
    return int(A.size() - B.size());
}

TVirtualTreeAdapter::TVirtualTreeAdapter(TGridModel *AVirtualTree, bool AIsSort)
    : FVST(AVirtualTree)
{
    // The adapter does not own the model; it only sets the model's sorting flag.
    FVST->SetIsSort(AIsSort);
}
