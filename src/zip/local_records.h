#pragma once

#include "sys/status.h"
#include "zip/archive_reads.h"
#include "zip/zip_reader.h"

namespace vorlane {

// Reads and checks the local record of every entry of directory, reading
// little more than the headers, and puts their spans into directory.spans in
// file order. Records that share bytes, or that reach into the central
// directory, are a failure naming the entry; with LocalDamage::Collect they
// are listed in directory.damaged and directory.overlap instead.
Status ReadLocalRecords(ArchiveReads& reads, ZipDirectory& directory, const StopRequested& stop, LocalDamage damage);

// Checks the bytes that no entry covers: leading bytes must not begin with a
// local header, and no gap between records may hold one (an entry that the
// directory does not list; not searched where records are damaged). The
// failure names the region and what it holds.
Status CheckUncoveredBytes(ArchiveReads& reads, const ZipDirectory& directory);

} // namespace vorlane
