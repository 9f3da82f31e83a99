#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/RepParser.h"

namespace kolvex {

// The lexer over one definition: the bytes, one character of lookahead and
// the current token, shared by every reader until the file is closed.
class ReaderState {
 public:
  // Gives up to max bytes into buffer, 0 at the end; throws KolvexError when
  // the bytes cannot be read.
  using ReadFunction = std::function<std::size_t(char* buffer, std::size_t max)>;

  static constexpr std::size_t kMaxToken = 255;
  static constexpr std::size_t kMaxQuotedText = kMaxToken - 2;  // the quotes count

  explicit ReaderState(ReadFunction read, const ReadOptions& options = {});
  // A definition held in memory.
  explicit ReaderState(std::string_view text, const ReadOptions& options = {});

  const std::string& Token() const { return token_; }
  bool AtEnd() const { return atEnd_; }
  bool Is(std::string_view keyword) const { return token_ == keyword; }

  // The next token, comments handled; the only way the readers advance.
  const std::string& SigToken();

  // Drops the current token that no statement or attribute took, noting it
  // unless it is a comment's opener or closer, and reads the next.
  void Skip(ReadNote::Kind kind = ReadNote::SkippedToken);

  // Where the current token starts, 1-based.
  int Line() const { return tokenLine_; }
  int Column() const { return tokenColumn_; }

  // Records a note at the current token, or at a place read earlier.
  void Note(ReadNote::Kind kind, std::string text);
  void Note(ReadNote::Kind kind, std::string text, int line, int column);
  // Ends reading: notes the error (past any cap on notes) and throws it as a
  // KolvexError.
  [[noreturn]] void Fail(ReadNote::Kind kind, const std::string& message);
  [[noreturn]] void Fail(ReadNote::Kind kind, const std::string& message, int line, int column);

 private:
  static constexpr int kNone = -1;

  void LeaToken();
  void ReadQuotedText(char quote);
  // Moves the next byte of the file into the lookahead.
  void Advance();
  bool Refill();

  ReadFunction read_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool exhausted_ = false;

  int lookahead_ = ' ';
  int line_ = 1, column_ = 0;  // of the lookahead

  std::string token_;
  int tokenLine_ = 1, tokenColumn_ = 1;
  bool atEnd_ = false;

  std::vector<ReadNote>* notes_;
  std::size_t maxNotes_;
};

}  // namespace kolvex
