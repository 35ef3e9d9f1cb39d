/*
 * Runs an import at the start and again after each burst of saves to the files the import reads.
 * InputFolders turns inotify events on folders into the set of inputs touched, and the loop in
 * WatchAndImport waits until those saves have settled before it calls ImportOnce. Each import
 * reports the paths it read or looked for, and the watched folders are rebuilt from that list, so
 * inputs that a changed map newly names are followed too. A refusal is held for a moment and
 * dropped if another save arrives.
 */
#include "tools/commands/import_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/commands/data_stamp.h"
#include "tools/commands/interrupts.h"
#include "tools/commands/paths.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Measured from the last event: with no input still open, a save at 0 ms is imported at about 150
// ms, and another event at 100 ms moves that to 250 ms.
constexpr milliseconds Quiet{150};
// Replaces Quiet while an input looks half written. It is a limit because the closing event may
// not come: a new hard link, for one, is created without being written or closed.
constexpr milliseconds LongestWrite{2000};
// How long a refusal waits for a further save before it is printed.
constexpr milliseconds RefusalSettle{500};

// Moves count as saves because a program may write a temporary file and rename it over the input.
// IN_ONLYDIR makes the watch fail on a path that is not a folder.
constexpr uint32_t FolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                  IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR;

// A bare "scene.tmx" has an empty parent path, which inotify would not accept, so it becomes ".".
std::string FolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The folders of the inputs under inotify. A folder is known by its watch
// descriptor, which the kernel gives once per folder however it is spelt.
class InputFolders {
public:
    // Non-blocking, so that Read can empty the queue and then return instead of waiting.
    InputFolders() : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~InputFolders() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    InputFolders(const InputFolders&) = delete;
    InputFolders& operator=(const InputFolders&) = delete;

    int descriptor() const { return descriptor_; }
    size_t count() const { return folders_.size(); }

    // Watches the folders of inputs and no others. A folder that is missing
    // is left out: its files cannot be saved until it is made, and an import
    // that then reads them watches it.
    void Watch(const std::vector<std::string>& inputs) {
        std::map<int, Folder> watched;
        for (const std::string& input : inputs) {
            // Adding a folder that is already watched returns the same descriptor, so inputs that
            // share a folder gather in one entry.
            const int watch = inotify_add_watch(descriptor_, FolderOf(input).c_str(), FolderEvents);
            if (watch < 0) continue;
            // When two inputs spell the same file differently, emplace keeps the first path, and
            // that one is reported as saved.
            watched[watch].inputs.emplace(FileNameOf(input), input);
        }
        for (const auto& [watch, folder] : folders_) {
            if (watched.count(watch) == 0) inotify_rm_watch(descriptor_, watch);
        }
        folders_ = std::move(watched);
        // Marks of folders no longer watched must go: their closing events would not arrive, and
        // Writing would stay true.
        for (auto open = open_.begin(); open != open_.end();) {
            open = folders_.count(open->first) == 0 ? open_.erase(open) : std::next(open);
        }
    }

    // Reads the events waiting and adds the inputs they touched to saved;
    // true when they touched any.
    bool Read(std::set<std::string>* saved) {
        bool touched = false;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = read(descriptor_, buffer, sizeof buffer);
            // A negative length here is normally EAGAIN, meaning that the queue is empty.
            if (length <= 0) return touched;
            for (ssize_t at = 0; at < length;) {
                // Copied out because the event's place in the buffer depends on the lengths of the
                // names before it.
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof(inotify_event);
                // Advanced before any continue below, so that a skipped event is still passed
                // over; event.len includes the padding after the name.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
                // The kernel has ended this watch, because the folder went or Watch removed it.
                if (event.mask & IN_IGNORED) folders_.erase(event.wd);
                const auto folder = folders_.find(event.wd);
                if (folder == folders_.end() || event.len == 0) continue;
                const auto input = folder->second.inputs.find(name);
                if (input == folder->second.inputs.end()) continue;
                saved->insert(input->second);
                touched = true;
                // Written and not yet closed: a save still in progress.
                const std::pair<int, std::string> key{event.wd, input->first};
                if (event.mask & (IN_MODIFY | IN_CREATE)) {
                    open_.insert(key);
                } else {
                    // A close, a move or a deletion ends the write that a create or modify began.
                    open_.erase(key);
                }
            }
        }
    }

    bool Writing() const { return !open_.empty(); }

private:
    struct Folder {
        std::map<std::string, std::string> inputs;  // a name in the folder, the input's path
    };
    int descriptor_;
    std::map<int, Folder> folders_;
    std::set<std::pair<int, std::string>> open_;
};

// The map comes first, followed by those pictures and the palette that were named on the command
// line; files found beside the map come from the import's own list.
std::vector<std::string> GivenInputs(const ImportRequest& request) {
    std::vector<std::string> inputs = {request.sources.map};
    for (const std::string* given : {&request.sources.sweepingSprite, &request.sources.cornerSprite,
                                     &request.sources.animation, &request.sources.palette}) {
        if (!given->empty()) inputs.push_back(*given);
    }
    return inputs;
}

void Say(std::FILE* stream, const std::string& line) {
    std::fprintf(stream, "demo-assets: %s\n", line.c_str());
    // Flushed so that each line appears at once even when the output goes to a pipe or file.
    std::fflush(stream);
}

std::string Rewritten(const ImportOutcome& outcome, const std::string& out) {
    if (outcome.rewritten.empty()) return "the files of \"" + out + "\" stay as they were";
    return NameList(outcome.rewritten) + " rewritten in \"" + out + "\"";
}

// Warnings are told when they differ from the last import's: a save that
// leaves them as they were adds one line, not the same warnings again.
void TellWarnings(const ImportOutcome& outcome, std::vector<std::string>* told) {
    if (outcome.warnings == *told) return;
    for (const std::string& warning : outcome.warnings) Say(stderr, "warning: " + warning);
    *told = outcome.warnings;
}

}  // namespace

// The loop has no successful exit: this returns 1 when watching fails, and otherwise runs until
// interrupted.
int WatchAndImport(const ImportRequest& request) {
    TakeInterruptAsTheEnd();
    InputFolders folders;
    if (folders.descriptor() < 0) {
        Say(stderr, std::string("cannot watch for saves: ") + std::strerror(errno));
        return 1;
    }
    // Watched before the first import, so that a save during it is not missed.
    folders.Watch(GivenInputs(request));
    if (folders.count() == 0) {
        Say(stderr, "cannot watch \"" + FolderOf(request.sources.map) + "\": " +
                        std::strerror(errno));
        return 1;
    }
    std::vector<std::string> warningsTold;
    const auto rewatch = [&](const ImportOutcome& outcome) {
        // The given inputs are added again because a refused import may have stopped before it
        // reached some of them.
        std::vector<std::string> inputs = GivenInputs(request);
        inputs.insert(inputs.end(), outcome.inputs.begin(), outcome.inputs.end());
        folders.Watch(inputs);
    };
    {
        const ImportOutcome first = ImportOnce(request);
        TellWarnings(first, &warningsTold);
        if (first.imported) {
            Say(stdout, "imported " + request.sources.map + ": " +
                            Rewritten(first, request.outDirectory));
        } else {
            Say(stderr, first.reason);
        }
        rewatch(first);
        const size_t count = folders.count();
        Say(stdout, "watching " + std::to_string(count) + (count == 1 ? " folder" : " folders") +
                        " for saves; Ctrl+C ends");
    }

    std::set<std::string> saved;
    Clock::time_point lastEvent{};
    std::optional<std::string> heldRefusal;
    Clock::time_point heldSince{};
    for (;;) {
        std::optional<Clock::time_point> due;
        if (!saved.empty()) due = lastEvent + (folders.Writing() ? LongestWrite : Quiet);
        if (heldRefusal && (!due || heldSince + RefusalSettle < *due)) {
            due = heldSince + RefusalSettle;
        }
        // With nothing pending, poll waits without limit for the next event.
        int timeout = -1;
        if (due) {
            // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning on a zero timeout,
            // and kept from going below zero, which poll would take as no limit.
            const auto left = std::chrono::ceil<milliseconds>(*due - Clock::now()).count();
            timeout = static_cast<int>(std::max<decltype(left)>(left, 0));
        }
        pollfd wait = {folders.descriptor(), POLLIN, 0};
        const int ready = poll(&wait, 1, timeout);
        // A wait cut short by a signal is not an error; the times are simply checked again.
        if (ready < 0 && errno != EINTR) {
            Say(stderr, std::string("cannot watch for saves: ") + std::strerror(errno));
            return 1;
        }
        if (ready > 0) {
            if (folders.Read(&saved)) {
                lastEvent = Clock::now();
                heldRefusal.reset();  // a newer save follows the refused one
            }
        }
        // Taken after Read, so that events just read count against the waits below.
        const Clock::time_point now = Clock::now();
        if (heldRefusal && now >= heldSince + RefusalSettle) {
            Say(stderr, *heldRefusal);
            heldRefusal.reset();
        }
        if (saved.empty() || now < lastEvent + (folders.Writing() ? LongestWrite : Quiet)) continue;
        const ImportOutcome outcome = ImportOnce(request);
        // Done after a refusal as well, so that saving the file that caused it starts another
        // import.
        rewatch(outcome);
        if (outcome.imported) {
            TellWarnings(outcome, &warningsTold);
            Say(stdout, NameList({saved.begin(), saved.end()}) + " saved; " +
                            Rewritten(outcome, request.outDirectory));
        } else {
            heldRefusal = outcome.reason;
            // Taken after the import, so its running time does not use up the settling time.
            heldSince = Clock::now();
        }
        // Cleared after a refusal too: the next attempt waits for a new save.
        saved.clear();
    }
}
