#pragma once

namespace vum::server {

// The name of an SQLite file system (registered on first use, not made the default) that writes
// the write-ahead log of a commit with one system call instead of two a page.
//
// SQLite appends each page to the log as two writes, its 24-byte frame header and the page. This
// file system keeps the frames of a transaction in memory while they follow each other at the
// log's end, and writes them all when the commit's own frame, the last one, comes: its write
// returns only once everything is written, with the error if any, before SQLite marks the
// commit in the shared index where other connections find it. Anything else done to the log
// (reads, syncs, a frame elsewhere, a size asked) writes what is held first, and so does every
// lock or barrier of the shared index, so that no connection, in this process or another, ever
// sees a frame that is not in the file, and frames held by a transaction that was rolled back
// are written (harmlessly, past the log's valid end) before the write lock is let go. Only the
// log's writes change; the files are the same as SQLite's own.
const char* gatheredLogWritesVfs();

}  // namespace vum::server
