#pragma once
// The one rule for every file the program writes for a user (the forecast export, the
// chart picture, the smoothing output), in the windows and the runner alike:
// - "-" is standard output;
// - a regular file (or a new name) is replaced atomically in its folder;
// - a symbolic link is followed and its regular target replaced; the link stays;
// - a device, FIFO or socket is written in place, never replaced;
// - a folder, a link to nothing, a FIFO no program reads and the program's own files
//   (the list "ans", a member of a listed analysis, a working file, the language file,
//   the lock, the journal, a temporary) are refused with the reason, nothing written.
#include "common/TextFiles.h"
#include "i18n/Language.h"

#include <ostream>
#include <string>

namespace veltrana {

enum class OutputRefusal {
    None,
    OwnFile,     // `own` says what the target is to the program
    Folder,      // the target is a folder
    DanglingLink, // a symbolic link to nothing
    NoReader,    // a FIFO that no program reads
    WriteFailed  // the write itself failed (fault)
};

// What a name is to the program, when it is one of its own files.
enum class OwnFile { None, List, Member, Working, Lock, Journal, Temporary, Language };

struct OutputResult {
    OutputRefusal refusal = OutputRefusal::None;
    FileFault fault;      // the file written (or refused) and the errno
    OwnFile own = OwnFile::None;
    std::string analysis; // OwnFile Member: the analysis it belongs to
    bool written() const { return refusal == OutputRefusal::None; }
};

// What the name leaf in the folder is to the program (a member: of a name "ans" lists).
OwnFile ownFileKind(const std::string& folder, const std::string& leaf, std::string* analysis = nullptr);

// Writes content to path by the rule above; "-" goes to standardOutput.
OutputResult writeUserOutput(const std::string& path, const std::string& content, std::ostream& standardOutput);

// Why the output was not written, in the language, to follow the file's name: "it is
// the list of analyses", "No such file or directory".
std::string outputRefusalReason(const OutputResult& result, Language language);

} // namespace veltrana
