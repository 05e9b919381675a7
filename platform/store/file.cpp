/*
 * Puts one of three FileDriver kinds, chosen by desc.driver, behind File. Each File result goes
 * through status(), which sets or clears the shared error. File also keeps the driver's sequential
 * cursor, which set(), setFromBuffer() or setAt() start and next()/previous() step, and it can
 * save and restore the buffer, cursor and current position together. putIfUnchanged rereads the
 * current record and writes only if the record still equals the copy the caller read. The free
 * functions resolve names without letter case against existing directory entries and then copy,
 * remove or make files and folders.
 */
#include "platform/store/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/core/strings.h"
#include "platform/store/file_driver.h"

namespace pf {

// EEXIST counts as AccessDenied, so an O_EXCL create that meets an existing file reports access
// denied.
Err errnoToError(int e) {
  switch (e) {
    case 0: return Err::None;
    case ENOENT: return Err::NoFile;
    case ENOTDIR:
    case ENAMETOOLONG: return Err::PathNotFound;
    case EMFILE:
    case ENFILE: return Err::TooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EEXIST: return Err::AccessDenied;
    default: return Err::FileSystemError;
  }
}

// Returns 0 or the errno. O_EXCL makes an existing file fail with EEXIST rather than be truncated.
int createPrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  // The umask may have taken the owner's bits too. A file system without modes (a FAT
  // stick) refuses the change; the file is made all the same.
  (void)::fchmod(fd, 0600);
  ::close(fd);
  return 0;
}

namespace {

// Success clears the error, so the error state always reflects the most recent call.
Err status(const std::string& file, Err code, const std::string& detail = {}) {
  if (code == Err::None)
    clearError();
  else
    setError(code, file, detail);
  return code;
}

// "a" gives ".", "/a" gives "/" and "x/y/z" gives "x/y".
std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// errno of a path that does not exist: ENOENT for a missing file in an existing folder,
// ENOTDIR (Path Not Found) when the folder itself is missing.
int missingError(const std::string& path) { return isDirectory(parentOf(path)) ? ENOENT : ENOTDIR; }

}  // namespace

// ---------------------------------------------------------------- Position

std::string Position::encode() const {
  // Row 0 means there is no position and encodes as empty. Row 12 with key "K" encodes as "12:K",
  // and without a key as "12".
  if (row == 0) return {};
  return key.empty() ? std::to_string(row) : std::to_string(row) + ":" + key;
}

// More than 18 digits is refused, so stoll cannot overflow. Text not starting with a digit gives
// row 0. Anything after the digits other than ':' is ignored ("12x" gives row 12), and the key is
// everything after the first ':'.
Position Position::decode(const std::string& s) {
  Position p;
  std::string t = trim(s);
  std::size_t i = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == 0 || i > 18) return p;
  p.row = std::stoll(t.substr(0, i));
  if (i < t.size() && t[i] == ':') p.key = t.substr(i + 1);
  return p;
}

// ---------------------------------------------------------------- File

struct File::State {
  // The cursor is the driver's own opaque save(), and key is the key the sequence actually used.
  std::vector<char> buffer;
  bool hasSequence = false;
  const KeyDesc* key = nullptr;
  std::shared_ptr<void> cursor;
  Position current;
};

File::File(const FileDesc& desc, void* buffer) : desc_(desc), buffer_(buffer) {
  switch (desc.driver) {
    case Driver::Indexed: driver_ = makeIndexedDriver(desc, buffer); break;
    case Driver::Basic: driver_ = makeBasicDriver(desc, buffer); break;
    case Driver::Ascii: driver_ = makeAsciiDriver(desc, buffer); break;
  }
}

File::~File() = default;

std::string File::path() const { return driver_->path(); }

Err File::open(int mode) {
  Err r = driver_->open(mode);
  return status(name(), r, driver_->detail());
}

Err File::create() {
  Err r = driver_->create();
  return status(name(), r, driver_->detail());
}

Err File::close() {
  Err r = driver_->close();
  return status(name(), r, driver_->detail());
}

bool File::isOpen() const { return driver_->isOpen(); }
bool File::readOnly() const { return driver_->readOnly(); }
int File::openMode() const { return driver_->openMode(); }

Err File::send(const std::string& option) { return status(name(), driver_->send(option)); }
Err File::replaceOnClose() { return status(name(), driver_->replaceOnClose(), driver_->detail()); }

namespace {

// Tries a cursor in key order. If the driver cannot give one for that key, it falls back to record
// order and clears sequenceKey, so saveState records the order really in use. If even that fails,
// sequence stays null.
void startSequence(FileDriver& d, const KeyDesc* key) {
  d.sequence = d.cursor(CursorSpec{key, false, nullptr});
  d.sequenceKey = key;
  if (!d.sequence && key) {
    d.sequence = d.cursor(CursorSpec{});
    d.sequenceKey = nullptr;
  }
}

std::function<bool(File&)>& damagedKeyHandler() {
  static std::function<bool(File&)> handler;
  return handler;
}

}  // namespace

// readSinceSet_ is cleared so that the next step tells readRebuildingKeys it is the first read
// since the sequence was set.
void File::set() {
  readSinceSet_ = false;
  startSequence(*driver_, nullptr);
  if (driver_->sequence) driver_->sequence->setStart();
}

void File::set(const KeyDesc& key) {
  readSinceSet_ = false;
  startSequence(*driver_, &key);
  if (driver_->sequence) driver_->sequence->setStart();
}

void File::setFromBuffer(const KeyDesc& key) {
  readSinceSet_ = false;
  startSequence(*driver_, &key);
  if (driver_->sequence) driver_->sequence->setFromBuffer();
}

// An existing sequence keeps its key. An unkeyed one is started only when there is none.
void File::setAt(const Position& pos) {
  readSinceSet_ = false;
  if (!driver_->sequence) startSequence(*driver_, nullptr);
  if (driver_->sequence) driver_->sequence->setAt(pos);
}

void setDamagedKeyHandler(std::function<bool(File&)> handler) { damagedKeyHandler() = std::move(handler); }

// Gives false when no handler is set.
bool handleDamagedKey(File& file) { return damagedKeyHandler() && damagedKeyHandler()(file); }

// next() or previous() without a set() starts an unkeyed sequence from its start. readSinceSet_
// becomes true only after a successful read.
Err File::step(bool prev) {
  if (!isOpen()) return status(name(), Err::NotOpen);
  if (!driver_->sequence) set();
  if (!driver_->sequence) return status(name(), Err::RecordNotAvailable);
  Cursor& seq = *driver_->sequence;
  Err r = readRebuildingKeys(*this, !readSinceSet_, [&] { return prev ? seq.previous() : seq.next(); });
  if (r == Err::None) readSinceSet_ = true;
  return status(name(), r, driver_->detail());
}

Err File::next() { return step(false); }
Err File::previous() { return step(true); }

Err File::get(const KeyDesc& key) { return status(name(), driver_->get(key), driver_->detail()); }
Err File::get(const Position& pos) { return status(name(), driver_->get(pos), driver_->detail()); }

// The sequence's position, which may carry a key, is used only when it names the same row as the
// driver's current record. After a get() that moved away from the cursor, the plain current
// position is returned.
Position File::position() const {
  Position cur = driver_->current();
  if (driver_->sequence) {
    Position p = driver_->sequence->position();
    if (p.row == cur.row) return p;
  }
  return cur;
}

std::string File::line() const { return driver_->line(); }

Err File::add() { return status(name(), driver_->add(), driver_->detail()); }
Err File::put() { return status(name(), driver_->put(), driver_->detail()); }
Err File::remove() { return status(name(), driver_->remove(), driver_->detail()); }

// buffer_ holds the new values on entry. They are saved in `mine`, the driver's get overwrites the
// buffer with the record on file, and that record is compared with asRead. `mine` is then copied
// back before put. On every failure giveUp restores the caller's buffer, and it rolls back only a
// transaction opened here.
Err File::putIfUnchanged(const std::vector<unsigned char>& asRead, std::vector<unsigned char>& onFile) {
  onFile.clear();
  const std::size_t size = desc_.bufferSize;
  if (asRead.size() != size) return status(name(), Err::BadRecord, "the record as read is not a record of this file");
  const bool framed = !inTransaction();
  // Without a frame another writer could come between the comparison and the write.
  if (framed && logout() != Err::None) return errorcode();
  auto* buffer = static_cast<unsigned char*>(buffer_);
  std::vector<unsigned char> mine(buffer, buffer + size);
  auto giveUp = [&](Err code, const std::string& detail) {
    std::memcpy(buffer, mine.data(), size);
    if (framed) driver_->rollback();
    return status(name(), code, detail);
  };
  if (Err r = driver_->get(driver_->current()); r != Err::None) return giveUp(r, driver_->detail());
  if (!sameRecord(desc_, buffer, asRead.data())) {
    // onFile receives the record as it now stands on file.
    onFile.assign(buffer, buffer + size);
    return giveUp(Err::FileChanged, "another writer changed the record after it was read");
  }
  std::memcpy(buffer, mine.data(), size);
  if (Err r = driver_->put(); r != Err::None) return giveUp(r, driver_->detail());
  if (framed && driver_->commit() != Err::None) return giveUp(driver_->lastError(), driver_->detail());
  return status(name(), Err::None);
}

// A negative count means failure. The error is the driver's last error, or FileSystemError when
// the driver reported none.
std::int64_t File::records() {
  std::int64_t n = driver_->records();
  Err code = driver_->lastError() != Err::None ? driver_->lastError() : Err::FileSystemError;
  status(name(), n < 0 ? code : Err::None, driver_->detail());
  return n;
}

Err File::build() {
  Err r = driver_->build();
  // keysBuilt_ counts only successful builds.
  if (r == Err::None) ++keysBuilt_;
  return status(name(), r, driver_->detail());
}
Err File::logout() { return status(name(), driver_->logout(), driver_->detail()); }
Err File::commit() { return status(name(), driver_->commit(), driver_->detail()); }
Err File::rollback() { return status(name(), driver_->rollback(), driver_->detail()); }
bool File::inTransaction() const { return driver_->inTransaction(); }

// Copies the record bytes and asks the cursor for its opaque saved place.
std::shared_ptr<File::State> File::saveState() const {
  auto s = std::make_shared<State>();
  auto* b = static_cast<const char*>(buffer_);
  s->buffer.assign(b, b + desc_.bufferSize);
  s->hasSequence = driver_->sequence != nullptr;
  s->key = driver_->sequenceKey;
  if (driver_->sequence) s->cursor = driver_->sequence->save();
  s->current = driver_->current();
  return s;
}

void File::restoreState(const State& s) {
  // When there was a sequence, the next step continues from it rather than counting as a first
  // read. The cursor is restarted on the saved key and then moved to its saved place, and at most
  // bufferSize bytes are copied back.
  readSinceSet_ = s.hasSequence;
  std::memcpy(buffer_, s.buffer.data(), std::min<std::size_t>(s.buffer.size(), desc_.bufferSize));
  if (s.hasSequence) {
    startSequence(*driver_, s.key);
    if (driver_->sequence) driver_->sequence->restore(s.cursor);
  } else {
    driver_->sequence.reset();
    driver_->sequenceKey = nullptr;
  }
  driver_->setCurrent(s.current);
}

// ---------------------------------------------------------------- names

std::string resolveName(const std::string& name) {
  // Backslashes become slashes, and empty parts are dropped, so "a//b" gives "a/b". Each part that
  // is not found as written is looked up in its folder without letter case, taking the first match
  // in readdir order. Once a part is not found at all, scanning stops and the rest is kept as
  // written. If "data" exists, "DATA/Cust.dat" becomes "data/..." with the file's real spelling
  // when it is found.
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  if (n.empty()) return n;
  bool absolute = n[0] == '/';
  std::vector<std::string> parts;
  for (std::size_t from = 0; from <= n.size();) {
    auto slash = n.find('/', from);
    std::string part = n.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  std::string out = absolute ? "/" : "";
  bool scanning = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    if (scanning && part != "." && part != "..") {
      std::string candidate = out + part;
      struct stat st {};
      // lstat makes a symbolic link with exactly this name count as found.
      if (::lstat(candidate.c_str(), &st) != 0) {
        std::string dir = out.empty() ? "." : out;
        bool found = false;
        if (DIR* d = ::opendir(dir.c_str())) {
          std::string want = upper(part);
          while (dirent* e = ::readdir(d)) {
            if (upper(e->d_name) == want) {
              part = e->d_name;
              found = true;
              break;
            }
          }
          ::closedir(d);
        }
        if (!found) scanning = false;
      }
    }
    out += part;
    if (i + 1 < parts.size()) out += "/";
  }
  // A trailing slash is kept: "dir/" stays "dir/". A lone "/" is not doubled.
  if (n.size() > 1 && n.back() == '/' && !out.empty() && out.back() != '/') out += "/";
  return out;
}

// ---------------------------------------------------------------- file operations

bool fileExists(const std::string& name) {
  std::string p = resolveName(name);
  struct stat st {};
  // An empty resolved name never exists.
  bool ok = !p.empty() && ::stat(p.c_str(), &st) == 0;
  status(name, ok ? Err::None : Err::NoFile);
  return ok;
}

Err removeFile(const std::string& name) {
  std::string p = resolveName(name);
  struct stat st {};
  // missingError separates a missing file (NoFile) from a missing folder (PathNotFound). lstat
  // means a symbolic link is removed itself and not its target.
  if (::lstat(p.c_str(), &st) != 0) return status(name, errnoToError(missingError(p)));
  if (S_ISDIR(st.st_mode)) return status(name, Err::AccessDenied);
  if (::unlink(p.c_str()) != 0) return status(name, errnoToError(errno), std::strerror(errno));
  // A rollback journal left beside a removed data file would be played into a new file
  // of the same name.
  ::unlink((p + "-journal").c_str());
  return status(name, Err::None);
}

namespace {

// dst is the resolved name for copyFile and the name as written for copyFileExactly. The copy
// keeps the source's permission bits, as far as the umask allows.
Err copyTo(const std::string& from, const std::string& to, std::string dst) {
  std::string src = resolveName(from);
  struct stat st {};
  if (::stat(src.c_str(), &st) != 0) return status(from, errnoToError(missingError(src)));
  if (S_ISDIR(st.st_mode)) return status(from, Err::AccessDenied);
  // Copying "a/x.dat" to the folder "bak" writes "bak/x.dat".
  if (isDirectory(dst)) {
    auto slash = src.rfind('/');
    dst += "/" + (slash == std::string::npos ? src : src.substr(slash + 1));
  }
  // A missing target folder is reported against `to` as PathNotFound.
  if (!isDirectory(parentOf(dst))) return status(to, Err::PathNotFound);
  int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return status(from, errnoToError(errno), std::strerror(errno));
  // Written beside the target and renamed over it, so a failed copy never leaves half a
  // file in place of a good one.
  std::string tmp = dst + ".qbcopy";
  int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    int e = errno;
    ::close(in);
    return status(to, errnoToError(e), std::strerror(e));
  }
  std::vector<char> buf(64 * 1024);
  int err = 0;
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    // A short write goes on from where it stopped, and EINTR is retried in both loops.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += w;
    }
    if (err) break;
  }
  ::close(in);
  // The data is flushed to disk before the rename, so the renamed file is complete.
  if (!err && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && !err) err = errno;
  // The rename happens only when everything before it succeeded. On any error the temporary file
  // is removed and the target is left untouched.
  if (!err && ::rename(tmp.c_str(), dst.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return status(to, errnoToError(err), std::strerror(err));
  }
  return status(to, Err::None);
}

}  // namespace

Err copyFile(const std::string& from, const std::string& to) { return copyTo(from, to, resolveName(to)); }

Err copyFileExactly(const std::string& from, const std::string& to) { return copyTo(from, to, to); }

// ENOENT, a missing parent folder, becomes PathNotFound rather than the NoFile that errnoToError
// would give.
Err makeDirectory(const std::string& name) {
  std::string p = resolveName(name);
  // The owner's alone: it is made to hold copies of the data files.
  if (::mkdir(p.c_str(), 0700) != 0) {
    int e = errno;
    return status(name, e == ENOENT ? Err::PathNotFound : errnoToError(e), std::strerror(e));
  }
  return status(name, Err::None);
}

// Gives an empty string on failure, with the error set.
std::string currentDirectory() {
  std::vector<char> buf(PATH_MAX);
  if (!::getcwd(buf.data(), buf.size())) {
    status(".", errnoToError(errno));
    return {};
  }
  status(".", Err::None);
  return buf.data();
}

// ENOENT is reported as PathNotFound, as in makeDirectory.
Err setCurrentDirectory(const std::string& name) {
  std::string p = resolveName(name);
  if (::chdir(p.c_str()) != 0) {
    int e = errno;
    return status(name, e == ENOENT ? Err::PathNotFound : errnoToError(e), std::strerror(e));
  }
  return status(name, Err::None);
}

}  // namespace pf
