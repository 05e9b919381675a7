/*
 * Reads and appends records of a text file for the comma-delimited (`csv_`) and line drivers.
 * Every read goes through `readRaw`: a CSV record ends at a newline outside quotes, and a line
 * record comes from `readPiece`, which cuts long lines into record-sized pieces. `readRecord`
 * fills the record buffer from that text (parseCsv and setField, or fillLine) and sets current_ to
 * the record's offset plus one. Writes append a fully quoted CSV line from `formatRecord`. After
 * replaceOnClose, the next open for writing stages a locked new file beside the target, and
 * `closeReplacement` syncs it and renames it over the target.
 */
#include "platform/store/text_driver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/core/field.h"
#include "platform/core/strings.h"
#include "platform/store/text_cursor.h"

namespace pf {
namespace {

constexpr std::size_t kChunk = 8 * 1024;  // on a program thread's stack
constexpr const char* kReplacement = ".qbnew";

// The name as given, in the folder it resolves to: a new file never takes over an entry
// whose name differs in letter case.
std::string givenPathOf(const FileDesc& desc) {
  // The folder comes from the resolved path and the last component from the name as given, after
  // either kind of slash: given "Data\Out.csv" resolving to "/x/data/out.csv", the result is
  // "/x/data/Out.csv".
  std::string p = resolveName(desc.diskName);
  auto slash = p.rfind('/');
  std::string name = desc.diskName;
  auto given = name.find_last_of("/\\");
  if (given != std::string::npos) name = name.substr(given + 1);
  return slash == std::string::npos ? name : p.substr(0, slash + 1) + name;
}

// A replacement that is not locked was left by a program that ended before it could put
// it in place. A link there is removed itself, never what it points to.
bool removeIfLeft(const std::string& tmp) {
  struct stat ls {};
  // A name that does not exist counts as removed; any other lstat failure returns false.
  if (::lstat(tmp.c_str(), &ls) != 0) return errno == ENOENT;
  if (S_ISLNK(ls.st_mode)) return ::unlink(tmp.c_str()) == 0;
  // O_NOFOLLOW makes the open fail if a link took the name after lstat.
  int old = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (old < 0) return false;
  struct stat st {};
  // Only a regular file whose exclusive lock can be taken at once is removed; while a writer holds
  // its lock, flock fails and the file stays. Closing the descriptor releases the lock taken here.
  bool left = ::fstat(old, &st) == 0 && S_ISREG(st.st_mode) && ::flock(old, LOCK_EX | LOCK_NB) == 0;
  if (left) ::unlink(tmp.c_str());
  ::close(old);
  return left;
}

}  // namespace

Err TextDriver::open(int mode) {
  closeFd();
  detail_.clear();
  std::string p = path();
  // The low four bits of the mode hold the access kind; only the CSV driver ever opens for
  // writing, so a line file opened ReadWrite is still read-only.
  int access = mode & 0x0F;
  bool write = csv_ && (access == OpenMode::ReadWrite || access == OpenMode::WriteOnly);
  // After replaceOnClose, a write-open goes to a new staged file, not the existing one.
  if (write && replacing_) return openReplacement(mode);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    int e = errno;
    // A missing file is NoFile when its folder exists, and PathNotFound when it does not.
    if (e == ENOENT) {
      auto slash = p.rfind('/');
      // The folder is "." for a bare name and "/" for a file at the root, such as "/a.csv".
      std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
      struct stat ds {};
      return fail(::stat(dir.c_str(), &ds) == 0 ? Err::NoFile : Err::PathNotFound, p);
    }
    return fail(errnoToError(e), p);
  }
  if (S_ISDIR(st.st_mode)) return fail(Err::AccessDenied, p);
  // O_APPEND makes every add write at the end, whatever current_ holds.
  fd_ = ::open(p.c_str(), (write ? O_RDWR | O_APPEND : O_RDONLY) | O_CLOEXEC);
  if (fd_ < 0) return fail(errnoToError(errno), p);
  mode_ = mode;
  readOnly_ = !write;
  current_ = 0;
  return Err::None;
}

Err TextDriver::create() {
  closeFd();
  std::string p = path();
  // Any existing file is removed first; only a failure other than its absence stops the create.
  if (::unlink(p.c_str()) != 0 && errno != ENOENT) return fail(errnoToError(errno), p);
  if (int e = createPrivateFile(p)) return fail(e == ENOENT ? Err::PathNotFound : errnoToError(e), p);
  return Err::None;
}

Err TextDriver::replaceOnClose() {
  if (!csv_) return fail(Err::AccessDenied, "a line file is only read");
  closeFd();
  // The file is closed so that the next open for writing stages the replacement.
  replacing_ = true;
  return Err::None;
}

Err TextDriver::close() {
  if (fd_ < 0) return fail(Err::NotOpen);
  // With a staged file, closing is what puts it in place.
  if (!staged_.empty()) return closeReplacement();
  closeFd();
  return Err::None;
}

Err TextDriver::get(const Position& pos) {
  if (fd_ < 0) return fail(Err::NotOpen);
  // Rows are offsets plus one, so a row below 1 names no record.
  if (pos.row <= 0) return fail(Err::RecordNotAvailable);
  off_t next;
  return readRecord(static_cast<off_t>(pos.row - 1), next);
}

Err TextDriver::add() {
  if (fd_ < 0) return fail(Err::NotOpen);
  if (readOnly_ || !csv_) return fail(Err::AccessDenied, "opened without write access");
  std::string line = formatRecord();
  struct stat st {};
  ::fstat(fd_, &st);
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      // An interrupted write is retried, and a partial write continues from where it stopped.
      if (errno == EINTR) continue;
      int e = errno;
      // A failed write while staging is remembered, so closeReplacement leaves the old file in
      // place.
      if (!staged_.empty()) writeFailed_ = errnoToError(e);
      return fail(errnoToError(e), std::strerror(e));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The size taken before writing is where the appended line starts, so current_ becomes that
  // offset plus one.
  current_ = st.st_size + 1;
  return Err::None;
}

std::int64_t TextDriver::records() {
  if (fd_ < 0) return fail(Err::NotOpen), -1;
  // Counts by reading every record from offset 0 with readRaw, which leaves the record buffer and
  // current_ untouched.
  std::int64_t n = 0;
  off_t at = 0;
  std::string rec;
  for (;;) {
    off_t next;
    Err r = readRaw(at, rec, next);
    // RecordNotAvailable marks the end of the file; any other error makes the count -1.
    if (r == Err::RecordNotAvailable) return n;
    if (r != Err::None) return -1;
    ++n;
    at = next;
  }
}

Err TextDriver::readRaw(off_t at, std::string& rec, off_t& next) {
  if (!csv_) return readPiece(at, rec, next);
  rec.clear();
  // `quoted` flips on each double quote and carries across chunks, so a newline inside quotes
  // stays in the record; a doubled quote flips it twice and leaves it as it was.
  bool quoted = false;
  char buf[kChunk];
  off_t pos = at;
  for (;;) {
    ssize_t n = ::pread(fd_, buf, sizeof buf, pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errnoToError(errno), "read failed");
    }
    if (n == 0) {
      // End of file with nothing read means there is no record at `at`; end of file after some
      // bytes ends a last record that has no line end.
      if (pos == at) return fail(Err::RecordNotAvailable);
      next = pos;
      break;
    }
    ssize_t i = 0;
    bool done = false;
    for (; i < n; ++i) {
      char c = buf[i];
      if (csv_ && c == '"') quoted = !quoted;
      if (c == '\n' && !quoted) {
        done = true;
        break;
      }
    }
    rec.append(buf, static_cast<std::size_t>(i));
    if (done) {
      // next skips past the newline.
      next = pos + i + 1;
      break;
    }
    pos += n;
  }
  // A CR before the newline is dropped, so CRLF and LF lines read alike.
  if (!rec.empty() && rec.back() == '\r') rec.pop_back();
  return Err::None;
}

Err TextDriver::readPiece(off_t at, std::string& rec, off_t& next) {
  // room is the record size, or the buffer size when no record size is set; the two extra bytes
  // let a CRLF after a full record be seen.
  const std::size_t room = desc_.recordSize ? desc_.recordSize : desc_.bufferSize;
  std::string buf(room + 2, '\0');  // a record and its line end
  std::size_t got = 0;
  while (got < buf.size()) {
    ssize_t n = ::pread(fd_, buf.data() + got, buf.size() - got, at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errnoToError(errno), "read failed");
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == 0) return fail(Err::RecordNotAvailable);
  std::string_view b(buf.data(), got);
  std::size_t end = b.find('\n');
  // A fitting line takes all of it, and next skips its line end; a line that ends at the file's
  // end without a newline also counts.
  bool ends = end != std::string_view::npos || got < buf.size();  // the line ends in view
  std::size_t text = end == std::string_view::npos ? got : end;
  if (ends && text > 0 && b[text - 1] == '\r') --text;
  if (ends && text <= room) {
    rec.assign(b.substr(0, text));
    next = at + static_cast<off_t>(end == std::string_view::npos ? got : end + 1);
    return Err::None;
  }
  // Otherwise the piece ends at most room bytes in and never inside a UTF-8 character.
  std::size_t cut = utf8Fit(b, room);
  std::size_t blank = b.substr(0, cut).find_last_of(" \t");
  // A blank past the middle moves the cut just after it: with room 10, a blank at index 6 gives a
  // cut of 7, since 7 > 5; a blank at index 3 gives 4, which is not above 5, so the cut stays.
  if (blank != std::string_view::npos && blank + 1 > room / 2) cut = blank + 1;
  if (cut == 0) cut = room;  // not text: cut anywhere rather than stop
  rec.assign(b.substr(0, cut));
  next = at + static_cast<off_t>(cut);
  return Err::None;
}

Err TextDriver::findPrevious(off_t at, off_t& start) {
  Err r = findLineStart(at, start);
  // A CSV record is a whole line, so the line's start is the answer; line records need the line's
  // pieces walked forward.
  if (r != Err::None || csv_) return r;
  // The line's records from its start: the last one before `at`.
  for (off_t s = start;;) {
    std::string rec;
    off_t next;
    if ((r = readPiece(s, rec, next)) != Err::None) return r;
    // The piece whose successor starts at or past `at` is the one just before it.
    if (next >= at) {
      start = s;
      return Err::None;
    }
    s = next;
  }
}

Err TextDriver::findLineStart(off_t at, off_t& start) {
  // Offset 0 has no record before it.
  if (at <= 0) return fail(Err::RecordNotAvailable);
  off_t p = at - 1;
  char c;
  // A newline just before `at` ends the line being sought, so it is skipped: in "ab\ncd\n" with at
  // = 6, the search starts at 4, finds the newline at 2 and gives 3.
  if (::pread(fd_, &c, 1, p) == 1 && c == '\n') --p;
  char buf[kChunk];
  while (p >= 0) {
    // Reads backwards in chunks of at most kChunk bytes that end at p, with `from` clamped at 0.
    off_t from = p + 1 > static_cast<off_t>(kChunk) ? p + 1 - static_cast<off_t>(kChunk) : 0;
    ssize_t n = ::pread(fd_, buf, static_cast<std::size_t>(p + 1 - from), from);
    if (n < 0) return fail(errnoToError(errno), "read failed");
    for (ssize_t i = n - 1; i >= 0; --i)
      if (buf[i] == '\n') {
        start = from + i + 1;
        return Err::None;
      }
    p = from - 1;
  }
  // No newline before: the line starts the file.
  start = 0;
  return Err::None;
}

off_t TextDriver::size() const {
  struct stat st {};
  // If fstat fails, for example on a closed descriptor, the size is 0.
  return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

Err TextDriver::readRecord(off_t at, off_t& next) {
  std::string rec;
  Err r = readRaw(at, rec, next);
  if (r != Err::None) return r;
  // line_ keeps the raw text for line(), and current_ moves only after a successful read.
  line_ = rec;
  if (csv_)
    parseCsv(rec);
  else
    fillLine(rec);
  current_ = at + 1;
  return Err::None;
}

void TextDriver::closeFd() {
  // The cursor is reset first, and every close path goes through here.
  sequence.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  current_ = 0;
  // A staged file still named here was never put in place, so it is removed; after a successful
  // rename closeReplacement clears the name first, which keeps the file.
  if (!staged_.empty()) ::unlink(staged_.c_str());
  staged_.clear();
  writeFailed_ = Err::None;
}

Err TextDriver::openReplacement(int mode) {
  std::string target = givenPathOf(desc_);
  std::string tmp = target + kReplacement;
  int e = createPrivateFile(tmp);
  // An existing replacement is removed only when removeIfLeft finds it unlocked; otherwise another
  // writer holds it.
  if (e == EEXIST) {
    if (!removeIfLeft(tmp)) return fail(Err::AccessDenied, "another export is writing the file");
    e = createPrivateFile(tmp);
  }
  if (e) return fail(e == ENOENT ? Err::PathNotFound : errnoToError(e), tmp);
  fd_ = ::open(tmp.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  // The lock is held for as long as the descriptor stays open, which is what removeIfLeft tests;
  // if it cannot be taken, the new file is removed again.
  if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(tmp.c_str());
    return fail(errnoToError(err), tmp);
  }
  staged_ = tmp;
  target_ = target;
  // Clearing replacing_ means a later write-open opens the target itself.
  replacing_ = false;
  mode_ = mode;
  readOnly_ = false;
  current_ = 0;
  return Err::None;
}

Err TextDriver::closeReplacement() {
  // The steps run in order: the remembered write error, then fsync, then rename; the first failure
  // skips the rest and keeps its message.
  Err code = writeFailed_;
  std::string why = code != Err::None ? "a line could not be written" : std::string();
  if (code == Err::None && ::fsync(fd_) != 0) code = errnoToError(errno), why = std::strerror(errno);
  if (code == Err::None && ::rename(staged_.c_str(), target_.c_str()) != 0)
    code = errnoToError(errno), why = std::strerror(errno);
  // On any failure staged_ stays set, so closeFd deletes the new file and the old one remains.
  if (code == Err::None) staged_.clear();
  closeFd();
  return code != Err::None ? fail(code, why) : Err::None;
}

void TextDriver::fillLine(const std::string& rec) {
  std::size_t size = desc_.recordSize ? desc_.recordSize : desc_.bufferSize;
  // The line is cut at a character boundary, and the rest of the record is padded with blanks.
  std::size_t n = utf8Fit(rec, size);
  std::memcpy(buffer_, rec.data(), n);
  std::memset(buffer_ + n, ' ', size - n);
}

void TextDriver::setField(const FieldDesc& f, const std::string& v) {
  char* p = buffer_ + f.offset;
  switch (f.type) {
    case FieldType::String: {
      // STRING values are blank-padded to the field's size; CSTRING and MEMO values are
      // NUL-filled.
      std::size_t n = utf8Fit(v, f.size);
      std::memcpy(p, v.data(), n);
      std::memset(p + n, ' ', f.size - n);
      break;
    }
    case FieldType::CString:
    case FieldType::Memo: {
      // A CSTRING keeps at least one NUL, since its room is size minus one; size 0 gives room 0.
      std::size_t room = f.type == FieldType::CString ? (f.size ? f.size - 1 : 0) : f.size;
      std::size_t n = utf8Fit(v, room);
      std::memcpy(p, v.data(), n);
      std::memset(p + n, 0, f.size - n);
      break;
    }
    default: {
      // Numeric text is trimmed and parsed by from_chars; text it cannot parse, such as "+5",
      // leaves x at 0.
      std::string t = trim(v);
      long long x = 0;
      std::from_chars(t.data(), t.data() + t.size(), x);
      // The value is narrowed to the field's width: a Byte keeps the low eight bits, so 300
      // becomes 44.
      if (f.type == FieldType::Byte)
        p[0] = static_cast<char>(static_cast<unsigned char>(x));
      else if (f.type == FieldType::Long)
        reinterpret_cast<Long*>(p)->set(static_cast<std::int32_t>(x));
      else if (f.type == FieldType::Date)
        reinterpret_cast<Date*>(p)->set(static_cast<std::int32_t>(x));
      else
        reinterpret_cast<Time*>(p)->set(static_cast<std::int32_t>(x));
    }
  }
}

void TextDriver::parseCsv(const std::string& rec) {
  std::vector<std::string> values;
  std::string cur;
  bool quoted = false, wasQuoted = false;
  for (std::size_t i = 0; i < rec.size(); ++i) {
    char c = rec[i];
    if (quoted) {
      // Inside quotes, a doubled quote gives one quote and a single one ends the quoting.
      if (c == '"') {
        if (i + 1 < rec.size() && rec[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
    } else if (c == '"') {
      // A quote outside quotes starts quoting and marks the value as quoted; text before it is
      // kept.
      quoted = wasQuoted = true;
    } else if (c == ',') {
      // Unquoted values are trimmed, and quoted ones are kept as they are.
      values.push_back(wasQuoted ? cur : trim(cur));
      cur.clear();
      wasQuoted = false;
    } else {
      cur += c;
    }
  }
  values.push_back(wasQuoted ? cur : trim(cur));
  // Fields past the last value are set from an empty string, and values past the last field are
  // ignored.
  for (std::size_t i = 0; i < desc_.fields.size(); ++i)
    setField(desc_.fields[i], i < values.size() ? values[i] : std::string());
}

std::string TextDriver::formatRecord() const {
  std::string line;
  for (std::size_t i = 0; i < desc_.fields.size(); ++i) {
    const FieldDesc& f = desc_.fields[i];
    const char* p = buffer_ + f.offset;
    std::string v;
    switch (f.type) {
      // STRING values lose trailing blanks; CSTRING and MEMO values end at the first NUL or at the
      // field's size.
      case FieldType::String: v = clip(std::string_view(p, f.size)); break;
      case FieldType::CString:
      case FieldType::Memo: v.assign(p, strnlen(p, f.size)); break;
      case FieldType::Byte: v = std::to_string(static_cast<unsigned char>(p[0])); break;
      case FieldType::Long: v = std::to_string(reinterpret_cast<const Long*>(p)->get()); break;
      case FieldType::Date: v = std::to_string(reinterpret_cast<const Date*>(p)->get()); break;
      case FieldType::Time: v = std::to_string(reinterpret_cast<const Time*>(p)->get()); break;
    }
    if (i) line += ',';
    // Every value is quoted with inner quotes doubled: a"b is written as "a""b".
    line += '"';
    for (char c : v) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  // Lines end with CRLF, which readRaw strips back to the bare text.
  return line + "\r\n";
}

std::unique_ptr<Cursor> TextDriver::cursor(const CursorSpec& spec) {
  // This file has no keys, so a keyed order gets no cursor, which View reports as BadRecord.
  if (spec.key) return nullptr;
  return std::make_unique<TextCursor>(*this, spec.reverse);
}

// Uses the same path rule as openReplacement, so it finds the same staged file.
void removeLeftReplacement(const FileDesc& desc) { removeIfLeft(givenPathOf(desc) + kReplacement); }

std::unique_ptr<FileDriver> makeBasicDriver(const FileDesc& desc, void* buffer) {
  // The BASIC driver is the CSV one; the ASCII driver reads lines.
  return std::make_unique<TextDriver>(desc, buffer, true);
}

std::unique_ptr<FileDriver> makeAsciiDriver(const FileDesc& desc, void* buffer) {
  return std::make_unique<TextDriver>(desc, buffer, false);
}

}  // namespace pf
