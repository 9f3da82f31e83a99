#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser/RepParser.h"

namespace kolvex {

class TComponent;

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
  // unless it is a comment's opener or closer, and reads the next. A comma
  // written as a decimal mark (4,5) is noted as such, and the digits after
  // it, which are skipped next, are not noted again.
  void Skip(ReadNote::Kind kind = ReadNote::SkippedToken);

  // The current token opens a line comment or closes a block comment.
  bool AtCommentMark() const;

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

  // Notes are being collected.
  bool Noting() const { return notes_ != nullptr; }
  // Where a band's or field's statement named it, for the notes made about
  // it once reading is done; kept only while noting.
  void NotePlace(const TComponent& component, int line, int column);
  // Line 0 when the component was not named here.
  std::pair<int, int> PlaceOf(const TComponent& component) const;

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

  // A number token and where it began, while the token after it is read, so
  // that a comma right after it with digits right after that is known for a
  // decimal comma.
  std::string number_;
  int numberLine_ = 0, numberColumn_ = 0;
  bool decimalComma_ = false;
  int quietLine_ = 0, quietColumn_ = 0;  // the digits after a decimal comma

  std::vector<ReadNote>* notes_;
  std::size_t maxNotes_;
  std::unordered_map<const TComponent*, std::pair<int, int>> places_;
};

}  // namespace kolvex
