#pragma once

#include <string>

namespace vorlane::test {

// Reads bytes as an archive with ReadZipDirectory and with libzip
// (ZIP_CHECKCONS, the tests' oracle). Returns an empty string when the reader
// refuses with a reason, or when both list the same entries in the same
// order: names, sizes, CRC-32 and methods, and each entry's data at the place
// the reader found it. Else what differs. libzip is given the archive proper: without leading bytes where the
// offsets count from after them, without trailing bytes, with the CRC-32 and
// sizes of a local header followed by a data descriptor cleared (zip -fd gives
// some, a writer of encrypted data to a pipe keeps other data there) and with
// no local header needing a later version than its central record (as zip -fz
// writes folders): libzip alone refuses these. Names that repeat, which only
// its consistency checks refuse, are read without them.
std::string DifferenceFromLibzip(const std::string& bytes);

// Checks that the layout of an accepted archive covers every byte of it once,
// in order, with each region holding what it should: a local header at each
// entry, no local header in a gap or at the start of leading bytes, the
// records' signatures where they begin. Empty when it holds (or the reader
// refuses), else what broke.
std::string CheckLayoutCoversEveryByte(const std::string& bytes);

} // namespace vorlane::test
