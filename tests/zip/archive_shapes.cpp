/*
 * Builds the table of archives on which a rewrite that drops the entries named "gone" is tried. A
 * row holds functions that build the input and, where the rewrite should succeed, the exact bytes
 * expected, mostly by giving BuildZip the entries that Kept leaves; the other rows hold part of
 * the refusal's text. Odd shapes come from options of RawEntry, or from patching and cutting a
 * finished archive at fixed offsets of the zip records, so those offsets depend on the names,
 * extra fields and comments used. ArchiveShapes makes the table once and shares it.
 */
#include "archive_shapes.h"

#include "zip/zip_layout.h"

namespace vorlane::test {
namespace {

// Keeps the order of the entries, which the expected archives need because they are compared as
// whole byte strings.
std::vector<RawEntry> Kept(const std::vector<RawEntry>& entries)
{
    std::vector<RawEntry> kept;
    for (const RawEntry& entry : entries)
        if (!NamedGone(entry.name))
            kept.push_back(entry);
    return kept;
}

// A 16-bit count that wrapped: 70,000 entries and no ZIP64 end records.
std::string WrappedCount()
{
    std::vector<RawEntry> entries;
    // Every ninth name is marked, 7,778 in all, which leaves 62,222 entries: few enough for the
    // new archive to need no ZIP64 end records.
    for (int i = 0; i < 70000; ++i)
        entries.push_back(RawEntry::File("p/" + std::to_string(i) + (i % 9 == 0 ? "gone" : ""), "b"));
    std::string zip = BuildZip(entries);
    // The end record is 22 bytes long as there is no archive comment. It is copied before the
    // erase below, which cuts everything from the ZIP64 end record (56 bytes) and its locator (20
    // bytes) to the end of the string.
    const std::size_t end = zip.size() - 22;
    std::string record = zip.substr(end);
    zip.erase(end - 76); // the ZIP64 end record and its locator
    // Both counts, for this disk and in total, get 70000 - 65536 = 4464, or 0x1170: 0x70 goes into
    // the low bytes and 0x11 into the high ones.
    record[8] = record[10] = static_cast<char>(70000 % 65536 & 0xff);
    record[9] = record[11] = static_cast<char>((70000 % 65536) >> 8);
    return zip + record;
}

const std::string kStub = "#!/bin/sh\necho 'a self-extracting kit'\nexit 0\n";
// The signature of a ZIP64 locator and 16 bytes: what a reader takes for one
// when it ends just before an end record.
const std::string kLocatorLook = std::string("PK\x06\x07", 4) + "0123456789abcdef";
const std::string kEndSignature("PK\x05\x06", 4);

// The length is written as given and not taken from data, so that a field can claim more bytes
// than it has.
std::string Field(std::uint16_t id, std::uint16_t length, const std::string& data)
{
    std::string field(4, '\0');
    Patch16(field, 0, id);
    Patch16(field, 2, length);
    return field + data;
}

// A site whose jars are stored: each holds an end record of its own, the
// last one close to the archive's end.
std::string SiteWithStoredJars()
{
    std::string classes;
    for (int i = 0; i < 200; ++i)
        classes += "class bytes " + std::to_string(i) + "\n";
    // BuildZip stores these jars uncompressed, so their own signatures and end records stand
    // readable inside the outer archive. A reader that searches for an end record can meet one of
    // them when the outer one is cut off.
    const std::string jar = BuildZip({RawEntry::File("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"),
                                      RawEntry::File("org/acme/A.class", classes)});
    return BuildZip({RawEntry::File("features/acme.feature.jar", jar), RawEntry::File("plugins/gone.jar", jar),
                     RawEntry::File("plugins/acme.jar", jar), RawEntry::File("site.xml", "<site/>")});
}

// Reads the directory's offset at byte 16 of the end record. This holds only for an archive
// without a comment, whose last 22 bytes are the end record.
std::size_t DirectoryOffset(const std::string& zip) { return zip::Load32(zip, zip.size() - 22 + 16); }

// Three entries of which the directory lists only the first and the last.
std::string UnlistedEntryBetween()
{
    const std::string full =
        BuildZip({RawEntry::File("a", "first"), RawEntry::File("hidden", "unlisted"), RawEntry::File("b", "last")});
    const std::size_t directory = DirectoryOffset(full);
    // A central record is 46 bytes and the name here, as these entries have no extra field or
    // comment: 47 bytes for "a", 52 for "hidden" and 47 for "b".
    const std::size_t first = 46 + 1;
    const std::size_t hidden = 46 + 6;
    const std::string records = full.substr(directory, first) + full.substr(directory + first + hidden, 46 + 1);
    // The local records stay where they were, so the directory's offset is still right and only
    // its size and count change. "a" takes 30 + 1 + 5 = 36 bytes and "hidden" 30 + 6 + 8 = 44,
    // which gives the bytes 36 to 79 that the refusal names.
    return full.substr(0, directory) + records + zip::EndRecords(2, records.size(), directory, "");
}

std::string Zip64Sizes(std::uint32_t localSize)
{
    std::string z = BuildZip({RawEntry::File("kept", "kk").WithZip64(), RawEntry::File("gone", "g")});
    // Past the 30 fixed bytes, the 4 of the name "kept" and the 4 of the field's id and length.
    // Only the low half of the 64-bit size is written; the high half is already 0.
    Patch32(z, 30 + 4 + 4, localSize); // the local ZIP64 field's size
    return z;
}

std::vector<ArchiveShape> MakeShapes()
{
    const std::vector<RawEntry> wide = {RawEntry::File("kept", "wide sizes").WithWideDescriptor(),
                                        RawEntry::File("gone", "g")};
    // The local CRC-32 field differs from the central one, and a descriptor follows the data. The
    // entry must be kept as it is, so this difference must not count as damage.
    const std::vector<RawEntry> encrypted = {
        RawEntry::File("kept", "12 header bytes and data").WithFlags(1).WithDescriptor().WithLocalCrc(0x5a215e93),
        RawEntry::File("gone", "g")};
    // Two zero bytes are too few for another field's 4-byte id and length, and pass as padding.
    // LocalExtraFieldEndsInOtherBytes below has the same layout with "ab" in their place and is
    // refused.
    const std::vector<RawEntry> padded = {
        RawEntry::File("kept", "k").WithLocalExtra(Field(0x5455, 1, "1") + std::string(2, '\0')),
        RawEntry::File("gone", "g")};
    // Read as an end record, this has "jj" as its comment length, 0x6a6a or 27,242, while only 22
    // bytes follow it. That tells it from the true end record.
    const std::string junkEnd = "junk " + kEndSignature + std::string(40, 'j');
    // The functions run after MakeShapes has returned, so they capture its local values by copy.
    // Bytes behind the end record are gone from the expected archives, and a stub whose length the
    // offsets did not count is counted in the new ones. A null expected function marks a refusal.
    return {
        {"Plain", [] { return BuildZip(Mixed(), "kit"); }, [] { return BuildZip(Kept(Mixed()), "kit"); }},
        {"TrailingZeroPadding", [] { return BuildZip(Mixed(), "kit") + std::string(10240 - 700, '\0'); },
         [] { return BuildZip(Kept(Mixed()), "kit"); }},
        {"TrailingJunk", [] { return BuildZip(Mixed()) + "appended by a download tool\n"; },
         [] { return BuildZip(Kept(Mixed())); }},
        {"WrappedEntryCount", WrappedCount,
         [] {
             std::vector<RawEntry> kept;
             for (int i = 0; i < 70000; ++i)
                 if (i % 9 != 0)
                     kept.push_back(RawEntry::File("p/" + std::to_string(i), "b"));
             return BuildZip(kept);
         }},
        {"StubWithFileOffsets", [] { return BuildZip(Mixed(), "", false, kStub); },
         [] { return BuildZip(Kept(Mixed()), "", false, kStub); }},
        {"StubWithArchiveOffsets", [] { return kStub + BuildZip(Mixed()); },
         [] { return BuildZip(Kept(Mixed()), "", false, kStub); }},
        {"Zip64StubWithArchiveOffsets", [] { return kStub + BuildZip(Mixed(), "", true); },
         [] { return BuildZip(Kept(Mixed()), "", false, kStub); }},
        {"LocatorLookInAKeptComment",
         [] {
             // In the input the record of "gone" stands between this comment and the end record.
             // Once it is dropped, the 20 look-alike bytes would end just before the end record,
             // so the expected archive has ZIP64 end records, with a true locator in that place.
             return BuildZip({RawEntry::File("kept", "k").WithComment(kLocatorLook), RawEntry::File("gone", "g")});
         },
         [] { return BuildZip({RawEntry::File("kept", "k").WithComment(kLocatorLook)}, "", true); }},
        {"LocatorLookInAKeptName",
         [] {
             // Without an extra field or comment a central record ends with its name, so a name
             // can look like a locator there too.
             return BuildZip({RawEntry::File("n/" + kLocatorLook, "k"), RawEntry::File("gone", "g")});
         },
         [] { return BuildZip({RawEntry::File("n/" + kLocatorLook, "k")}, "", true); }},
        {"LocatorLookInKeptAttributes",
         [] {
             // In little-endian order this value is the locator's signature. It stands at byte 38
             // of the central record, followed by the 4-byte offset and the 12 bytes of the name:
             // 20 bytes, as long as a locator. Another length of name would break the likeness.
             return BuildZip(
                 {RawEntry::File("plugins/a.bc", "k").WithAttributes(0x07064b50), RawEntry::File("gone", "g")});
         },
         [] { return BuildZip({RawEntry::File("plugins/a.bc", "k").WithAttributes(0x07064b50)}, "", true); }},
        {"LocatorLookAtTheEndOfAStubWhenAllGo",
         [] { return BuildZip({RawEntry::File("gone", "g")}, "", false, kStub + kLocatorLook); },
         [] { return BuildZip({}, "", true, kStub + kLocatorLook); }, nullptr,
         false}, // unzip warns of an archive without entries
        {"EndRecordLookInTheComment", [junkEnd] { return BuildZip(Mixed(), junkEnd); },
         [junkEnd] { return BuildZip(Kept(Mixed()), junkEnd); }, nullptr,
         false}, // unzip takes the look-alike for the end record
        {"WideDescriptorWithoutZip64Field", [wide] { return BuildZip(wide); }, [wide] { return BuildZip(Kept(wide)); }},
        {"EncryptedStreamedEntryWithTheTimeInItsCrcField", [encrypted] { return BuildZip(encrypted); },
         [encrypted] { return BuildZip(Kept(encrypted)); }, nullptr, false}, // unzip asks for a password
        {"LocalExtraFieldPaddedWithZeros", [padded] { return BuildZip(padded); },
         [padded] { return BuildZip(Kept(padded)); }},

        {"FlippedByteAtTheStartOfTheDirectory",
         [] {
             std::string z = SiteWithStoredJars();
             // Turns the "P" of the first central record's signature into "p". The refusal must
             // name this record, although the stored jars hold directories that are whole.
             z[DirectoryOffset(z)] ^= 0x20;
             return z;
         },
         nullptr, "the central directory record of entry 1 is damaged"},
        {"EndRecordCutOff", [] { return SiteWithStoredJars().substr(0, SiteWithStoredJars().size() - 22); }, nullptr,
         "the bytes before the first entry (bytes 0 to "},
        {"ArchiveInTheComment",
         [] { return BuildZip(Mixed(), BuildZip({RawEntry::File("inner.txt", "in the comment")})); }, nullptr,
         "two end records describe a whole archive"},
        {"Zip64ArchiveInTheComment",
         [] { return BuildZip(Mixed(), BuildZip({RawEntry::File("inner.txt", "in the comment")}, "", true)); }, nullptr,
         "two end records describe a whole archive"},
        {"ArchiveAppendedToAnother",
         [] { return BuildZip({RawEntry::File("first", "1")}) + BuildZip({RawEntry::File("second", "2")}); }, nullptr,
         "begin with a local header the central directory does not list"},
        {"StubBeginningWithALocalHeader",
         [] { return BuildZip(Mixed(), "", false, std::string("PK\x03\x04", 4) + "looks like an entry"); }, nullptr,
         "the bytes before the first entry (bytes 0 to 22) begin with a local header"},
        {"UnlistedEntryBetweenEntries", UnlistedEntryBetween, nullptr,
         "bytes 36 to 79, which no entry covers, hold a local header at byte 36"},
        {"LocalExtraFieldRunsPastItsHeader",
         [] {
             // The field claims 9 bytes of data, but the header's extra field ends after 5.
             return BuildZip(
                 {RawEntry::File("kept", "k").WithLocalExtra(Field(0x5455, 9, "12345")), RawEntry::File("gone", "g")});
         },
         nullptr, "entry 1 (kept): its local header has an extra field that runs past its end"},
        {"LocalExtraFieldEndsInOtherBytes",
         [] {
             return BuildZip({RawEntry::File("kept", "k").WithLocalExtra(Field(0x5455, 1, "1") + "ab"),
                              RawEntry::File("gone", "g")});
         },
         nullptr, "entry 1 (kept): its local header has bytes after its last extra field that are not padding"},
        {"SeveralDisksBehindALocatorLook",
         [] {
             std::string z =
                 BuildZip({RawEntry::File("kept", "k").WithComment(kLocatorLook), RawEntry::File("gone", "g")});
             // Byte 4 of the end record is the number of this disk; 1 says that other disks come
             // before it.
             Patch16(z, z.size() - 22 + 4, 1);
             return z;
         },
         nullptr, "spans several disks"},
        // An end record in the stub whose comment would reach over the new,
        // shorter archive's end record.
        {"EndRecordInAStubThatWouldCoverTheNewOne",
         [] {
             std::string stub = "#!/bin/sh\n" + kEndSignature + std::string(18, '\0') + "\n";
             // The stub's end record begins at byte 10, behind the first line, and its comment
             // length is at byte 20 of the record. With 400 the comment runs from byte 32 to 432.
             // The old end record, at byte 1202, is out of its reach; without "gone" the new one
             // would be at byte 118, inside it.
             Patch16(stub, 10 + 20, 400);
             return BuildZip({RawEntry::File("kept", "k"), RawEntry::File("gone", std::string(1000, 'g'))},
                             std::string(500, 'c'), false, stub);
         },
         nullptr, "the new archive would hold an end record at byte 10 whose comment covers its own end record"},
        // The same in the comment of the last kept central record, behind a
        // directory longer than any comment can reach over: its own comment
        // is as long as the new end record.
        {"EndRecordInALongDirectoryThatWouldCoverTheNewOne",
         [] {
             std::vector<RawEntry> entries;
             for (int i = 0; i < 2000; ++i)
                 entries.push_back(RawEntry::File("kept/" + std::string(40, 'n') + std::to_string(i), "k"));
             // A whole end record of 22 bytes whose comment length is also 22. As the comment of
             // the last kept record it would stand right before the new end record and cover
             // exactly that.
             const std::string look = kEndSignature + std::string(16, '\0') + std::string("\x16\0", 2);
             entries.push_back(RawEntry::File("kept-last", "k").WithComment(look));
             // This record's 1,050 bytes keep the look-alike away from the end record of the
             // input.
             entries.push_back(RawEntry::File("gone", "g").WithComment(std::string(1000, 'c')));
             return BuildZip(entries);
         },
         nullptr, "whose comment covers its own end record"},
        {"EmptyArchiveBehindBytesItsOffsetDoesNotCount",
         [] {
             std::string z = BuildZip({}, "", false, kStub);
             // The directory is empty and now said to be at byte 0, so it ends there, while the
             // end record begins only behind the stub.
             Patch32(z, z.size() - 22 + 16, 0);
             return z;
         },
         nullptr, "the central directory does not end where the end records begin"},
        {"LocalZip64SizeDisagrees", [] { return Zip64Sizes(3); }, nullptr,
         "entry 1 (kept): its local header gives a size of 3 bytes, the central directory 2"},
    };
}

} // namespace

// The word counts anywhere in the name, as in "plugins/gone-too.txt" or "p/9gone".
bool NamedGone(std::string_view name) { return name.find("gone") != std::string_view::npos; }

std::vector<RawEntry> Mixed()
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i % 11) + " that deflate shrinks\n";
    // The dropped entries stand before kept ones, so a rewrite has to move data and correct
    // offsets. The last entry is moved with a descriptor that has no signature.
    return {
        RawEntry::File("plugins/"),
        RawEntry::File("plugins/a.jar", "stored bytes"),
        RawEntry::File("plugins/gone.jar", text).Deflated(),
        RawEntry::File("plugins/b.txt", text).Deflated(),
        RawEntry::File("plugins/gone-too.txt", "x").WithDescriptor(),
        RawEntry::File("site.xml", "<site/>").WithDescriptor(false),
    };
}

const std::vector<ArchiveShape>& ArchiveShapes()
{
    // Made at the first call and kept until the program ends, so callers may hold references to
    // the shapes.
    static const std::vector<ArchiveShape> shapes = MakeShapes();
    return shapes;
}

} // namespace vorlane::test
