/*
 * Stores a matrix as separately allocated elements, each threaded into two sorted lists, one for
 * its row and one for its column. Set is where elements enter, and it keeps both lists ascending;
 * GetItem and the merge in TransposeTimesSelf rely on that order. Products walk whichever set of
 * lists suits them, so the transpose is never built. Indices are not checked against the matrix's
 * size.
 */
#include "align/SparseMatrix.h"

#include "services/Cor_Memory.h"

#include <cstring>

namespace
{
// Null heads stand for empty lists, so a new matrix reads as all zeros. At least one entry is
// allocated even for a size of 0.
SparseMatrixItem** NewHeads(int n)
{
    const size_t bytes = (n > 0 ? n : 1) * sizeof(SparseMatrixItem*);
    auto heads = static_cast<SparseMatrixItem**>(Cor_Malloc(bytes));
    std::memset(heads, 0, bytes);
    return heads;
}

// The link that points at the first element of a sorted list at or beyond `position`.
template <typename Key, typename Next>
SparseMatrixItem** LinkBefore(SparseMatrixItem** head, int position, Key key, Next next)
{
    // Returning the address of a link rather than an element makes insertion at the head, in the
    // middle and at the end the same operation. With columns 2, 5, 9 and position 7 the result is
    // the link inside element 5, which points at 9; for an empty list it is the head itself.
    SparseMatrixItem** link = head;
    while (*link && key(*link) < position)
        link = &next(*link);
    return link;
}

int ItemColumn(const SparseMatrixItem* item)
{
    return item->column;
}

int ItemRow(const SparseMatrixItem* item)
{
    return item->row;
}

SparseMatrixItem*& RowNext(SparseMatrixItem* item)
{
    return item->nextInRow;
}

SparseMatrixItem*& ColumnNext(SparseMatrixItem* item)
{
    return item->nextInColumn;
}
}  // namespace

SparseMatrix::SparseMatrix(int rows, int columns)
    : m_RowHeads(NewHeads(rows)), m_ColumnHeads(NewHeads(columns)), m_Rows(rows), m_Columns(columns)
{
}

// Each element is in exactly one row list, so walking the rows frees each once. The column lists
// hold the same elements and must not be freed as well.
SparseMatrix::~SparseMatrix()
{
    for (int i = 0; i < m_Rows; ++i)
    {
        for (SparseMatrixItem* item = m_RowHeads[i]; item;)
        {
            // The link has to be read before the element that holds it is freed.
            SparseMatrixItem* next = item->nextInRow;
            Cor_Free(item);
            item = next;
        }
    }
    Cor_Free(m_RowHeads);
    Cor_Free(m_ColumnHeads);
}

// Walks the row list and the column list side by side and stops as soon as either reaches the
// element's place, so a lookup costs the shorter of the two walks.
SparseMatrixItem* SparseMatrix::GetItem(int row, int column) const
{
    const SparseMatrixItem* inRow = m_RowHeads[row];
    const SparseMatrixItem* inColumn = m_ColumnHeads[column];
    while (inRow || inColumn)
    {
        if (inRow)
        {
            // With columns ascending, the first one at or past the wanted column decides: equal is
            // the element, greater means it is not stored.
            if (inRow->column >= column)
                return inRow->column == column ? const_cast<SparseMatrixItem*>(inRow) : nullptr;
            inRow = inRow->nextInRow;
        }
        if (inColumn)
        {
            if (inColumn->row >= row)
                return inColumn->row == row ? const_cast<SparseMatrixItem*>(inColumn) : nullptr;
            inColumn = inColumn->nextInColumn;
        }
    }
    return nullptr;
}

double SparseMatrix::Get(int row, int column) const
{
    const SparseMatrixItem* item = GetItem(row, column);
    return item ? item->value : 0.0;
}

// A value of 0 is stored like any other and takes up an element; nothing is unlinked.
void SparseMatrix::Set(int row, int column, double value)
{
    if (SparseMatrixItem* item = GetItem(row, column))
    {
        item->value = value;
        return;
    }
    auto item = static_cast<SparseMatrixItem*>(Cor_Malloc(sizeof(SparseMatrixItem)));
    item->row = row;
    item->column = column;
    item->value = value;
    // GetItem found no such element, so the link found here points past the new column or is null,
    // and the order stays strict. Both lists must receive the element, or row and column walks
    // would disagree.
    SparseMatrixItem** rowLink = LinkBefore(&m_RowHeads[row], column, ItemColumn, RowNext);
    item->nextInRow = *rowLink;
    *rowLink = item;
    SparseMatrixItem** columnLink = LinkBefore(&m_ColumnHeads[column], row, ItemRow, ColumnNext);
    item->nextInColumn = *columnLink;
    *columnLink = item;
}

Vector SparseMatrix::operator*(const Vector& v) const
{
    Vector r(m_Rows);
    for (int i = 0; i < m_Rows; ++i)
        for (const SparseMatrixItem* item = m_RowHeads[i]; item; item = item->nextInRow)
            r[i] += item->value * v[item->column];
    return r;
}

// Reads v by row index, so v needs one element per row of the matrix.
Vector SparseMatrix::TransposeTimes(const Vector& v) const
{
    Vector r(m_Columns);
    for (int j = 0; j < m_Columns; ++j)
        for (const SparseMatrixItem* item = m_ColumnHeads[j]; item; item = item->nextInColumn)
            r[j] += item->value * v[item->row];
    return r;
}

Matrix SparseMatrix::TransposeTimesSelf() const
{
    Matrix r(m_Columns, m_Columns);
    for (int i = 0; i < m_Columns; ++i)
        for (int j = 0; j < m_Columns; ++j)
        {
            // Both column lists ascend by row: merge them and multiply where the rows meet.
            const SparseMatrixItem* p = m_ColumnHeads[i];
            const SparseMatrixItem* q = m_ColumnHeads[j];
            double sum = 0.0;
            // For rows 0, 3, 5 against rows 3, 4 the merge skips 0, multiplies at 3, skips 4 and
            // ends with one product. Once either list runs out, no further rows can meet.
            while (p && q)
            {
                if (p->row < q->row)
                    p = p->nextInColumn;
                else if (q->row < p->row)
                    q = q->nextInColumn;
                else
                {
                    sum += p->value * q->value;
                    p = p->nextInColumn;
                    q = q->nextInColumn;
                }
            }
            r(i, j) = sum;
        }
    return r;
}
