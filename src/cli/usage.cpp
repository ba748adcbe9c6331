#include "cli/usage.h"

namespace vorlane::cli {

std::string_view UsageText()
{
    return R"(Usage:
  vorlane-cli list KIT [--json]
  vorlane-cli plan KIT ID... [--json]
  vorlane-cli trim KIT ID... [--yes] [--json] [--engine direct|tools] [--no-verify]
  vorlane-cli restore KIT [--yes] [--json] [--dry-run]
  vorlane-cli check KIT [--json]
  vorlane-cli --help
  vorlane-cli --version

Options may come before or after the command; --engine takes its value as
--engine=tools or --engine tools. Results go to standard output; progress,
questions and messages to standard error.

KIT is the kit folder, or any file in it (such as KIT/updateSite.zip). The
folder must hold updateSite.zip and deploy/install.xml.

Commands:
  list   Show the optional installfeatures that can be removed: display name,
         uncompressed size and id, one per line, in id order.
  plan   Dry run, changes nothing: the installfeatures to remove, the deletion
         prefixes in the order they were found, every archive entry the trim
         would delete and their total uncompressed size.
  trim   Remove the installfeatures from updateSite.zip and deploy/install.xml.
         The previous archive is kept as "Copy of updateSite.zip" and the
         previous manifest as "deploy/Copy of install.xml".
         Asks for confirmation on a terminal. A second trim of the same kit
         meanwhile is refused, and so is a kit that changed after it was read.
  restore
         Undo the most recent trim: its archive and manifest backups become
         updateSite.zip and deploy/install.xml again, and the files it left
         are deleted. Run again, it undoes the trim before, down to the
         original kit. Refused, changing nothing, when the backups are not
         the two that trim kept or the kit was changed since.
         Asks for confirmation on a terminal.
  check  Changes nothing: reads the manifest and checks every archive entry
         (its records, and its data against its CRC-32), that every
         requirement of every installfeature still has files in the archive,
         and lists the backups, the run records and what an interrupted run
         left. Exit status 0 when all is well, 1 with the findings listed.

ID is an installfeature id exactly as "list" shows it.

Options:
  --json     Print the result as one JSON value instead of text. trim: one
             object with "removed" (ids), "prefixes", "entriesRemoved",
             "bytesRemoved" (uncompressed), "archiveBackup", "manifestBackup"
             and "engine".
  --yes, -y  trim, restore: do not ask; required when standard input is not
             a terminal.
  --dry-run  restore: show which files would go where, change nothing.
  --no-verify
             trim: with the direct engine, do not check the kept entries'
             data against their CRC-32 before the new archive takes the name
             (faster; the records are still checked).
  --engine direct|tools
             trim: how updateSite.zip is rewritten. direct (the default)
             copies the kept entries into a new archive without expanding it,
             each checked against its CRC-32; tools expands it with unzip and
             packs it again with zip, for archives direct refuses.
  --verbose, -v
             Echo each line of the kit's properties file on standard error,
             and say where zip and unzip were not found.
  --quiet, -q
             Print nothing but errors; the exit status tells the outcome.
  --         End of options: the arguments after it are the kit and ids.
  --help, -h Show this text.
  --version  Show the program's name and version.

zip and unzip (the tools engine) are taken from PATH only, never from the
current directory.

Exit status:
  0  success
  1  trim, restore: the run failed, or was interrupted, and the kit was put
     back as it was; trim: refused because another run is working on the
     kit or the kit changed after this run read it, nothing was changed;
     plan: the archive could not be read; list, plan: the output could not
     be written
  2  bad input (arguments, kit, ids), no confirmation, or a restore refused;
     nothing was changed
)";
}

} // namespace vorlane::cli
