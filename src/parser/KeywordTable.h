#pragma once
#include <cstddef>
#include <string_view>

#include "parser/ReaderState.h"

namespace kolvex {

// One row of a keyword table: the keyword as the lexer yields it (capitals)
// and what it stands for.
template <class Value>
struct Keyword {
  std::string_view text;
  Value value;
};

// The value of the row whose keyword is the whole token, compared exactly;
// none when no row matches.
template <class Value, std::size_t N>
const Value* BusquePalabraClave(const Keyword<Value> (&table)[N], std::string_view token) {
  for (const Keyword<Value>& row : table)
    if (row.text == token) return &row.value;
  return nullptr;
}

// The first keyword that stands for the value; empty when none does.
template <class Value, std::size_t N>
std::string_view PalabraClaveDe(const Keyword<Value> (&table)[N], Value value) {
  for (const Keyword<Value>& row : table)
    if (row.value == value) return row.text;
  return {};
}

// Notes the current token, read as the value of statement, as a word that
// names nothing; used is what is taken instead.
inline void NoteUnknownWord(ReaderState& state, std::string_view statement, std::string_view used) {
  if (state.AtEnd()) return;
  state.Note(ReadNote::UnknownWord,
             std::string(statement) + " " + state.Token() + ", se usa " + std::string(used));
}

// The value of the current token when it is a keyword of the table, which is
// then consumed; otherwise the default, and the token stays current.
template <class Value, std::size_t N>
Value TomePalabraClave(ReaderState& state, const Keyword<Value> (&table)[N], Value otherwise) {
  const Value* found = BusquePalabraClave(table, state.Token());
  if (!found) return otherwise;
  const Value value = *found;
  state.SigToken();
  return value;
}

}  // namespace kolvex
