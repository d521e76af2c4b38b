#pragma once
// An injected full disk for real SQLite files: while it lives, SQLite's default file layer is one that passes
// everything to the system's, except that while `full` is set every write fails as a write to a full disk
// does (SQLITE_FULL, "database or disk is full"). Reads, locks and the WAL's shared memory keep working.
namespace wc::testing {

class FullDiskVfs {
 public:
  FullDiskVfs();   // becomes the default VFS
  ~FullDiskVfs();  // the previous default again
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  void SetFull(bool full);
  int failedWrites() const;
};

}  // namespace wc::testing
