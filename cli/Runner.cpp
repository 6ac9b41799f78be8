#include "cli/Runner.h"

#include "app/AnalysisState.h"
#include "common/TextFiles.h"
#include "i18n/CliTexts.h"
#include "i18n/LibraryTexts.h"
#include "library/AnalysisLibrary.h"

#include <algorithm>
#include <exception>
#include <ostream>

namespace veltrana::cli {
namespace {

class Runner {
  public:
    Runner(const Call& call, Streams io) : m_call(call), m_io(io), m_lang(call.language) {}

    int execute() {
        switch (m_call.command) {
        case Command::List: return list();
        case Command::Delete: return remove();
        case Command::Run:
        case Command::Forecast:
        case Command::Smooth:
        case Command::Help: break;
        }
        return kExitUsage;
    }

  private:
    int refuse(const std::string& message) {
        m_io.err << message << '\n';
        return kExitRefused;
    }
    int refuse(const Text& text) { return refuse(std::string(text.pick(m_lang))); }

    // The analysis list as the main window shows it: the lines of "ans".
    static std::vector<std::string> analysisList() { return readLines(files::kAnalysisList); }

    int list() {
        for (const std::string& name : analysisList())
            m_io.out << name << '\n';
        return kExitDone;
    }

    int remove() {
        const std::vector<std::string> items = analysisList();
        const auto it = std::find(items.begin(), items.end(), m_call.name);
        if (it == items.end())
            return refuse(cliTexts::fill(cliTexts::kNoSuchAnalysis, m_lang, {m_call.name}));
        const DeleteResult result = deleteAnalysis(items, static_cast<int>(it - items.begin()));
        switch (result.status) {
        case DeleteStatus::Deleted: return kExitDone;
        case DeleteStatus::NoSelection: return refuse(libraryTexts::kChooseAnalysis);
        case DeleteStatus::WriteFailed: return refuse(libraryTexts::kDeleteFailed);
        }
        return kExitRefused;
    }

    const Call& m_call;
    Streams m_io;
    int m_lang;
};

} // namespace

int execute(const Call& call, Streams io) {
    try {
        return Runner(call, io).execute();
    } catch (const std::exception& e) {
        // What the windows' error box shows: a numeric fault names the routine and the fault.
        io.err << e.what() << '\n';
        return kExitRefused;
    }
}

} // namespace veltrana::cli
