/*
 * Puts a thin SQLite VFS in front of the system's default one and makes it the default, so
 * databases opened without naming a VFS go through it. Opening a file lays a ShimFile in SQLite's
 * buffer with the real file object right behind it, and later calls unwrap that object and forward
 * to it. Write alone looks at the full flag. The flag, the failure count and the VFS objects are
 * globals here, so only one FullDiskVfs may live at a time, and databases opened through it must
 * be closed before it goes.
 */
#include "tests/support/FullDiskVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace wc::testing {
namespace {

// Atomic, so a test can flip the flag while another thread is writing through SQLite.
std::atomic<bool> diskFull{false};
std::atomic<int> failures{0};
sqlite3_vfs* realVfs = nullptr;
// SQLite keeps a pointer to this object while it is registered, so it needs static storage.
sqlite3_vfs shimVfs;

struct ShimFile {
  // Must stay the first member: SQLite knows the file only as a sqlite3_file*, and the cast in
  // Real() needs both to share one address.
  sqlite3_file base;
  sqlite3_file* real;  // allocated right after this struct
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK; }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  // Refused before the real write, so no byte reaches the file: it keeps its old content and size,
  // and the count goes up by one.
  if (diskFull) {
    ++failures;
    return SQLITE_FULL;
  }
  return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int Unlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), o, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

// Version 3 tells SQLite that the shared-memory and fetch methods exist. Their forwarders call
// straight through, so the real file's methods must offer them too.
const sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = Close,
    .xRead = Read,
    .xWrite = Write,
    .xTruncate = Truncate,
    .xSync = Sync,
    .xFileSize = FileSize,
    .xLock = Lock,
    .xUnlock = Unlock,
    .xCheckReservedLock = CheckReservedLock,
    .xFileControl = FileControl,
    .xSectorSize = SectorSize,
    .xDeviceCharacteristics = DeviceCharacteristics,
    .xShmMap = ShmMap,
    .xShmLock = ShmLock,
    .xShmBarrier = ShmBarrier,
    .xShmUnmap = ShmUnmap,
    .xFetch = Fetch,
    .xUnfetch = Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  // shim + 1 is the first byte after ShimFile; the constructor's szOsFile makes SQLite allocate
  // enough for both parts.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  // Cleared first, so that a failed open which sets no methods leaves pMethods null for the test
  // below.
  std::memset(shim->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
  int rc = realVfs->xOpen(realVfs, name, shim->real, flags, outFlags);
  // SQLite calls xClose only when pMethods is set: set it when the real file has methods to close.
  shim->base.pMethods = shim->real->pMethods ? &kMethods : nullptr;
  return rc;
}

// The system's functions get realVfs, not the shim they were called through, because a VFS may
// keep data of its own in that object.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return realVfs->xFullPathname(realVfs, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void DlError(sqlite3_vfs*, int n, char* out) { realVfs->xDlError(realVfs, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return realVfs->xDlSym(realVfs, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return realVfs->xRandomness(realVfs, n, out); }
int Sleep(sqlite3_vfs*, int us) { return realVfs->xSleep(realVfs, us); }
int CurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return realVfs->xGetLastError(realVfs, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64(realVfs, out); }

}  // namespace

FullDiskVfs::FullDiskVfs() {
  // Initialization registers the system's VFSes, so it comes before the lookup; a null name then
  // asks for the default.
  sqlite3_initialize();
  realVfs = sqlite3_vfs_find(nullptr);
  if (!realVfs) throw std::runtime_error("no default SQLite VFS");
  std::memset(&shimVfs, 0, sizeof shimVfs);
  shimVfs.iVersion = 2;
  // Room for both objects in one block: if ShimFile took 16 bytes and the real file 120, SQLite
  // would allocate 136 per open file.
  shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + realVfs->szOsFile;
  shimVfs.mxPathname = realVfs->mxPathname;
  shimVfs.zName = "wc-full-disk";
  shimVfs.xOpen = Open;
  shimVfs.xDelete = Delete;
  shimVfs.xAccess = Access;
  shimVfs.xFullPathname = FullPathname;
  shimVfs.xDlOpen = DlOpen;
  shimVfs.xDlError = DlError;
  shimVfs.xDlSym = DlSym;
  shimVfs.xDlClose = DlClose;
  shimVfs.xRandomness = Randomness;
  shimVfs.xSleep = Sleep;
  shimVfs.xCurrentTime = CurrentTime;
  shimVfs.xGetLastError = GetLastError;
  shimVfs.xCurrentTimeInt64 = CurrentTimeInt64;
  diskFull = false;
  // The globals outlive each object, so a new one starts with an empty count and a disk that is
  // not full.
  failures = 0;
  // Comes last, since SQLite may use the VFS as soon as it is registered; the 1 makes it the
  // default.
  sqlite3_vfs_register(&shimVfs, 1);
}

FullDiskVfs::~FullDiskVfs() {
  sqlite3_vfs_unregister(&shimVfs);
  sqlite3_vfs_register(realVfs, 1);
  diskFull = false;
}

void FullDiskVfs::SetFull(bool full) { diskFull = full; }
// Counts the writes refused since construction; SetFull(false) does not reset it.
int FullDiskVfs::failedWrites() const { return failures; }

}  // namespace wc::testing
