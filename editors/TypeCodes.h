#pragma once

// The kinds of value a part or variable carries, as stored in the Type columns.
namespace TypeCodes {

constexpr int None = 0; // no type chosen yet
constexpr int SourceName = 1;
constexpr int Text = 2;
constexpr int DateTime = 3;
constexpr int Number = 4;
constexpr int Counter = 5;

} // namespace TypeCodes
