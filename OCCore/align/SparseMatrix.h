// A sparse matrix of linked elements: each stored element sits in the list of its row (ascending
// columns) and in the list of its column (ascending rows). An element never set reads as 0.
#pragma once

#include "align/Matrix.h"

struct SparseMatrixItem
{
    int row;
    int column;
    double value;
    SparseMatrixItem* nextInRow;
    SparseMatrixItem* nextInColumn;
};

class OCCORE_API SparseMatrix
{
public:
    SparseMatrix(int rows, int columns);
    SparseMatrix(const SparseMatrix&) = delete;
    SparseMatrix& operator=(const SparseMatrix&) = delete;
    virtual ~SparseMatrix();

    int Rows() const { return m_Rows; }
    int Columns() const { return m_Columns; }

    // Overwrites a stored element, else links a new one in at its sorted places.
    void Set(int row, int column, double value);
    double Get(int row, int column) const;
    // The stored element, or null.
    SparseMatrixItem* GetItem(int row, int column) const;

    // One element per row: the row's stored values times the matching elements of v.
    Vector operator*(const Vector& v) const;
    // One element per column: Aᵀ·v.
    Vector TransposeTimes(const Vector& v) const;
    // The dense columns x columns product AᵀA.
    Matrix TransposeTimesSelf() const;

private:
    SparseMatrixItem** m_RowHeads;
    SparseMatrixItem** m_ColumnHeads;
    int m_Rows;
    int m_Columns;
};
