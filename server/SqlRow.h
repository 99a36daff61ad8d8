#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace server {

/// One result row: each column as text (numbers in their decimal form), nullopt for NULL. The
/// first `kInlineColumns` columns are kept in the row itself, so a row of the usual statement
/// costs no allocation of its own (a ranking reads a few dozen rows per request).
class SqlRow {
public:
    /// One column's value.
    using Column = std::optional<std::string>;
    /// Columns kept without an allocation.
    static constexpr std::size_t kInlineColumns = 4;

    /// Makes room for `columns` columns in all.
    void reserve(std::size_t columns) {
        if (columns > kInlineColumns) {
            m_more.reserve(columns - kInlineColumns);
        }
    }

    /// Adds a column made from `args` (as `Column`'s constructor takes them) after the others.
    template <typename... Args> Column& emplace_back(Args&&... args) {
        if (m_size < kInlineColumns) {
            Column& column = m_inline[m_size++];
            column = Column(std::forward<Args>(args)...);
            return column;
        }
        ++m_size;
        return m_more.emplace_back(std::forward<Args>(args)...);
    }
    /// Adds `column` after the others.
    void push_back(Column column) { emplace_back(std::move(column)); }

    /// The number of columns.
    std::size_t size() const { return m_size; }
    /// True without columns.
    bool empty() const { return m_size == 0; }

    /// Column `index` (0-based, below `size()`).
    Column& operator[](std::size_t index) {
        return index < kInlineColumns ? m_inline[index] : m_more[index - kInlineColumns];
    }
    /// Column `index` (0-based, below `size()`).
    const Column& operator[](std::size_t index) const {
        return index < kInlineColumns ? m_inline[index] : m_more[index - kInlineColumns];
    }
    /// Column `index`; throws `std::out_of_range` when the row has no such column.
    const Column& at(std::size_t index) const {
        if (index >= m_size) {
            throw std::out_of_range("SqlRow: no column " + std::to_string(index));
        }
        return (*this)[index];
    }

private:
    std::array<Column, kInlineColumns> m_inline;
    std::vector<Column> m_more;
    std::size_t m_size = 0;
};

} // namespace server
