// Every way a data file can be wrong, end to end, for the program this file is
// built into (DEMO_PROGRAM): the program in this process through the layer's
// hooks (status 1, the reason, no frame composed, the devices given back), the
// built program as a child process (status 1 within a second, exactly one line
// on standard error) and `demo-assets check` (the same reason for the same
// file). Each case is a copy of the default data set with one file spoiled
// (bad_data_cases.h); the children run several at a time.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>

// Spoils copies of a good data set and holds the program and the asset checker to the exact words
// and exit status expected for each copy. The suite's setup does the shared work once: it makes
// the good set, writes one directory per case, then runs the child processes and stores what they
// left in the static list of cases. Two tests only read those stored results, while the other two
// call WinMain in this process, one for rejected cases and one for accepted ones. Cases skipped at
// setup have neither directory nor results, so every loop over the list must pass them by before
// looking further.
constexpr int32_t ProgramFrameWidth = DEMO_FRAME_WIDTH;
constexpr int32_t ProgramFrameHeight = DEMO_FRAME_HEIGHT;

#include "tests/support/child_process.h"
#include "tests/integration/bad_data_cases.h"
#include "tests/integration/program_run.h"

namespace {

namespace fs = std::filesystem;
using bad_data::BadDataCase;
using bad_data::Bytes;
using bad_data::Placement;
using bad_data::Verdict;
using Clock = std::chrono::steady_clock;

// A program that cannot load its data must end rather than run the scene; this
// bounds it, with room for a sanitized build on a loaded machine (a run of the
// scene goes on until KillLimit).
constexpr Milliseconds FailureLimit(5000);
// A child still running then is killed here, so its output can be shown.
constexpr Milliseconds KillLimit(10000);
// A job's clock starts when its child does, so time spent queueing behind these eight is not
// counted against it.
constexpr size_t ChildrenAtOnce = 8;

// Picks which of a case's two verdicts applies to this build; a width other than 640 takes the
// 480x272 one.
const bool largeScreen = ProgramFrameWidth == 640;

// What one child left behind. The defaults describe a child that was never started, so ran has to
// be checked before the other fields mean anything.
struct ChildRun {
    bool ran = false;
    bool endedInTime = false;
    int64_t milliseconds = 0;
    std::string status;  // as DescribeStatus words it
    bool exitedWithOne = false;
    bool exitedWithZero = false;
    std::string out;
    std::string err;
};

// One case from table to results. Prepare fills both verdicts, so in a skipped case they are still
// default ones and must not be consulted.
struct PreparedCase {
    BadDataCase spec;
    std::string directory;
    Verdict mine;     // this program's verdict, the directory filled in
    Verdict checked;  // demo-assets check's
    bool skipped = false;
    ChildRun program;  // run only when the program must fail
    ChildRun check;
};

// A file that cannot be opened reads as an empty string, the same as an empty file; callers that
// care must check for emptiness themselves.
std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Truncation matters when spoiled bytes go over the good copy: a shorter version leaves no tail of
// the old contents.
bool WriteWhole(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// The newline that ends the text adds no empty last line, so "a\nb\n" gives two lines, but a blank
// line in the middle counts as one.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Replaces the first occurrence only, and gives text without the mark back unchanged, so reasons
// that name no directory can pass through too.
std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), by);
    return text;
}

// A verdict's own full line wins; otherwise the line is built from file and reason, so file f with
// reason r gives: cannot load "f": r. The program's name is not included, and callers comparing
// standard error put it in front.
std::string LoadLine(const Verdict& verdict) {
    if (!verdict.line.empty()) return verdict.line;
    return "cannot load \"" + verdict.file + "\": " + verdict.reason;
}

// True when some pixel of the frame is not the cleared 0: something composed.
bool ShowsAnything(const ShownFrame& frame) {
    return std::any_of(frame.pixels.begin(), frame.pixels.end(), [](uint8_t p) { return p != 0; });
}

// Standard error into a file while WinMain runs in this process.
class StandardErrorCapture {
public:
    // Flushing first sends text already buffered to the old standard error instead of into the
    // capture. The file is truncated on opening, so successive cases can share one path without
    // seeing each other's output.
    explicit StandardErrorCapture(std::string path) : path(std::move(path)) {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int file = open(this->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    // Must be called exactly once, after the run: only here does standard error go back to where
    // it was. The flush has to precede the switch back, or text still buffered would miss the
    // file.
    std::string Finish() {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        return ReadWhole(path);
    }

private:
    std::string path;
    int saved;
};

// Ties a child to the place its outcome goes. The result points into the suite's list of cases, so
// that list must not grow or move while jobs exist.
struct Job {
    LaunchOptions options;
    ChildRun* result;
    Child child;
    Clock::time_point started;
};

// Call this only once the child has ended or been killed, since it reads the exit status and the
// output files as final.
void Finish(Job& job, bool ended) {
    ChildRun& run = *job.result;
    run.ran = true;
    run.milliseconds = std::chrono::duration_cast<Milliseconds>(Clock::now() - job.started).count();
    // A child that exits by itself after 6000 ms is still late, though its real status is kept for
    // the failure message.
    run.endedInTime = ended && run.milliseconds < FailureLimit.count();
    run.status = DescribeStatus(job.child);
    run.exitedWithOne = ExitedWith(job.child, 1);
    run.exitedWithZero = ExitedWith(job.child, 0);
    run.out = ReadWhole(job.options.outputFile);
    run.err = ReadWhole(job.options.errorFile);
}

// Runs the jobs, at most ChildrenAtOnce at a time, each timed from its start.
void RunAll(std::vector<Job>& jobs) {
    size_t next = 0;
    // Holds pointers into jobs, which stay valid because the vector is not resized here.
    std::vector<Job*> running;
    while (next < jobs.size() || !running.empty()) {
        while (running.size() < ChildrenAtOnce && next < jobs.size()) {
            Job& job = jobs[next++];
            job.started = Clock::now();
            job.child = StartChild(job.options);
            running.push_back(&job);
        }
        // One sweep polls each running child without blocking, so a slow child does not delay
        // noticing that another has ended. Erasing yields the next position, which is why the
        // iterator advances by hand only for children left running.
        for (auto it = running.begin(); it != running.end();) {
            Job& job = **it;
            const bool ended = WaitForExit(job.child, Milliseconds(0));
            if (!ended && Clock::now() - job.started < KillLimit) {
                ++it;
                continue;
            }
            if (!ended) KillGroup(job.child);
            Finish(job, ended);
            it = running.erase(it);
        }
        // Keeps the polling from spinning; it also adds a little to the measured times, as an exit
        // is noticed only on the next sweep.
        SleepFor(Milliseconds(1));
    }
}

class BadDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/demo-bad-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Resolves symbolic links in the temporary path, so the directory filled into the expected
        // reasons is the resolved one.
        root = fs::canonical(pattern).string();
        fs::create_directories(root + "/output");
        // A set of its own: the program tests make theirs where this runs.
        const std::string made = root + "/default";
        const CommandResult make = RunCommand({DEMO_ASSETS, "make", made},
                                              ChildEnvironment({}, {}), Milliseconds(60000));
        ASSERT_TRUE(make.finished && make.exitCode == 0) << DEMO_ASSETS << " make " << made;
        std::map<std::string, Bytes> pristine;
        for (const char* file : bad_data::SceneFiles) {
            const std::string text = ReadWhole(made + "/" + file);
            pristine[file] = Bytes(text.begin(), text.end());
            ASSERT_FALSE(pristine[file].empty()) << file << " of the default data set";
        }

        // Root can read a mode-000 file, so such a case would load instead of being rejected.
        const bool runningAsRoot = geteuid() == 0;
        int skipped = 0;
        for (BadDataCase& spec : bad_data::CaseTable(pristine).cases) {
            PreparedCase prepared;
            // The number is the case's index in the list, taken before it is appended. Skipped
            // cases keep their slot, so case-7 here matches the case-7 output files below.
            prepared.directory = root + "/case-" + std::to_string(cases.size());
            prepared.spec = std::move(spec);
            // Looks at prepared.spec because spec itself has just been moved from.
            prepared.skipped = runningAsRoot &&
                               std::any_of(prepared.spec.spoils.begin(), prepared.spec.spoils.end(),
                                           [](const bad_data::Spoil& s) {
                                               return s.placement == Placement::Unreadable;
                                           });
            skipped += prepared.skipped;
            if (!prepared.skipped) Prepare(pristine, prepared);
            cases.push_back(std::move(prepared));
        }
        std::vector<Job> jobs;
        // Starts only after the list is complete, because the jobs keep addresses of its elements.
        for (size_t i = 0; i < cases.size(); ++i) {
            PreparedCase& c = cases[i];
            if (c.skipped) continue;
            const std::string output = root + "/output/case-" + std::to_string(i);
            // Data this program accepts would run the scene until killed, so those cases get only
            // the checker as a child.
            if (!c.mine.Accepted()) {
                Job job;
                job.options.arguments = {DEMO_PROGRAM};
                job.options.environment =
                    ChildEnvironment({"SDL_VIDEODRIVER", "SDL_RENDER_VSYNC"},
                                     {"SDL_VIDEODRIVER=dummy", "SDL_RENDER_VSYNC=0"});
                // The program finds its case through the working directory, while the checker
                // below is given the directory as an argument.
                job.options.workingDirectory = c.directory;
                job.options.outputFile = output + "-program.out";
                job.options.errorFile = output + "-program.err";
                job.result = &c.program;
                jobs.push_back(job);
            }
            Job check;
            // The size is fixed whatever this build's frame is, so the output is compared with the
            // checked verdict and not with mine.
            check.options.arguments = {DEMO_ASSETS, "check", c.directory, "--size", "640x480"};
            check.options.environment = ChildEnvironment({}, {});
            check.options.outputFile = output + "-check.out";
            check.options.errorFile = output + "-check.err";
            check.result = &c.check;
            jobs.push_back(check);
        }
        RunAll(jobs);

        int accepted = 0;
        // Tests skipped first because a skipped case's verdict was never filled in. With 40 cases,
        // 5 accepted and 2 skipped, the line below reports 33 rejected.
        for (const PreparedCase& c : cases) accepted += !c.skipped && c.mine.Accepted();
        std::printf("%zu bad-data cases for %s: %zu rejected, %d accepted, %d skipped\n",
                    cases.size(), programName, cases.size() - size_t(accepted) - size_t(skipped),
                    accepted, skipped);
        if (skipped > 0) {
            std::printf(
                "skipped: the %d unreadable-file cases, since this runs as root, "
                "who reads mode-000 files\n",
                skipped);
        }
    }

    static void TearDownTestSuite() {
        if (root.empty()) return;
        // Counts failures in the whole test program, so a failed test of another suite keeps these
        // files as well.
        if (::testing::UnitTest::GetInstance()->failed_test_count() > 0) {
            std::printf("the cases' files are kept in %s\n", root.c_str());
            return;
        }
        for (const PreparedCase& c : cases) {
            for (const bad_data::Spoil& spoil : c.spec.spoils) {
                // A skipped case has no directory; chmod then fails, and its result is
                // deliberately not looked at.
                if (spoil.placement == Placement::Unreadable)
                    chmod((c.directory + "/" + spoil.file).c_str(), 0644);
            }
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Lays down the complete good set first and then applies the spoils in order, so files without
    // a spoil stay good.
    static void Prepare(const std::map<std::string, Bytes>& pristine, PreparedCase& c) {
        fs::create_directories(c.directory);
        for (const auto& [file, bytes] : pristine)
            ASSERT_TRUE(WriteWhole(c.directory + "/" + file, bytes)) << c.directory;
        for (const bad_data::Spoil& spoil : c.spec.spoils) {
            const std::string path = c.directory + "/" + spoil.file;
            switch (spoil.placement) {
            case Placement::Bytes:
                ASSERT_TRUE(WriteWhole(path, spoil.bytes)) << path;
                break;
            case Placement::Missing:
                ASSERT_TRUE(fs::remove(path)) << path;
                break;
            case Placement::Directory:
                // The file has to go first, since a directory cannot be created over it.
                ASSERT_TRUE(fs::remove(path) && fs::create_directory(path)) << path;
                break;
            case Placement::Unreadable:
                ASSERT_EQ(chmod(path.c_str(), 0), 0) << path;
                break;
            case Placement::SymlinkLoop:
                ASSERT_TRUE(fs::remove(path)) << path;
                // The link's target is its own name, resolved within the case directory, so
                // following it never reaches a file.
                ASSERT_EQ(symlink(spoil.file.c_str(), path.c_str()), 0) << path;
                break;
            }
        }
        // Works on a copy, so the spec keeps its mark and both verdicts can be filled from it.
        // Only the reason is searched, not a verdict's ready-made line.
        const auto filled = [&](Verdict verdict) {
            verdict.reason = Replaced(verdict.reason, bad_data::DirectoryMark, c.directory);
            return verdict;
        };
        c.checked = filled(c.spec.at640x480);
        c.mine = filled(largeScreen ? c.spec.at640x480 : c.spec.at480x272);
    }

    static std::string root;
    static std::vector<PreparedCase> cases;
};

std::string BadDataTest::root;
std::vector<PreparedCase> BadDataTest::cases;

TEST_F(BadDataTest, RejectedDataEndsTheProgramInThisProcessWithoutAFrame) {
    for (const PreparedCase& c : cases) {
        if (c.skipped || c.mine.Accepted()) continue;
        SCOPED_TRACE(c.spec.name);
        ProgramRun run;
        bool composed = false;
        // Checked on every pass, because a frame shown briefly and then cleared would be missed by
        // looking only at the end; the check after the run covers what the last pass left.
        run.EveryPass([&](int64_t) { composed = composed || ShowsAnything(TestLastFrame()); });
        StandardErrorCapture capture(root + "/output/in-process.err");
        const int status = run.RunWinMain(c.directory);
        const std::string err = capture.Finish();
        composed = composed || ShowsAnything(TestLastFrame());

        EXPECT_EQ(status, 1);
        EXPECT_EQ(loadFailure, LoadLine(c.mine));
        // Compares the whole captured text, so an extra line or a missing newline fails too.
        EXPECT_EQ(err, std::string(programName) + ": " + LoadLine(c.mine) + "\n");
        // Start, the failed load, the stop step: the loop ends on its third pass.
        EXPECT_EQ(run.passes, 3);
        EXPECT_EQ(run.runFrames, 0);
        EXPECT_FALSE(composed) << "a composed frame reached the screen";
        EXPECT_EQ(TestCounts().flips, 0);
        EXPECT_EQ(TestCounts().locks, 0);
        // The devices are gone (the display's destructor gave its window
        // back), and so is every asset the load had built.
        EXPECT_EQ(display, nullptr);
        EXPECT_EQ(input, nullptr);
        EXPECT_EQ(demoState.state, FrameState::Stop);
        EXPECT_EQ(demoState.plainSprite, nullptr);
        EXPECT_EQ(demoState.mirroredSprite, nullptr);
        EXPECT_EQ(demoState.cornerSprite, nullptr);
        EXPECT_EQ(demoState.rawFrames, nullptr);
        EXPECT_EQ(demoState.frameSprites[0], nullptr);
        EXPECT_EQ(demoState.tileSet, nullptr);
        EXPECT_EQ(demoState.tileMap, nullptr);
        EXPECT_EQ(demoState.scroller, nullptr);
        // The first failing case ends the loop, and later cases are not run in this process.
        if (HasFailure()) return;
    }
}

TEST_F(BadDataTest, RejectedDataEndsTheBuiltProgramAtOnceWithOneLine) {
    int64_t slowest = 0;
    for (const PreparedCase& c : cases) {
        if (c.skipped || c.mine.Accepted()) continue;
        SCOPED_TRACE(c.spec.name);
        // Without a recorded run the fields below would be mere defaults, so the test stops here.
        ASSERT_TRUE(c.program.ran);
        slowest = std::max(slowest, c.program.milliseconds);
        EXPECT_TRUE(c.program.endedInTime) << programName << " took " << c.program.milliseconds
                                           << " ms (" << c.program.status << ")";
        EXPECT_TRUE(c.program.exitedWithOne) << c.program.status;
        EXPECT_EQ(c.program.err, std::string(programName) + ": " + LoadLine(c.mine) + "\n");
        EXPECT_EQ(c.program.out, "");
    }
    std::printf("the slowest child ended %lld ms after its start\n",
                static_cast<long long>(slowest));
}

TEST_F(BadDataTest, CheckPrintsTheProgramsReason) {
    for (const PreparedCase& c : cases) {
        if (c.skipped) continue;
        SCOPED_TRACE(c.spec.name);
        ASSERT_TRUE(c.check.ran);
        EXPECT_TRUE(c.check.endedInTime) << "demo-assets check: " << c.check.status;
        // One line a file, besides the warnings that do not fail a set.
        std::vector<std::string> lines;
        for (const std::string& line : LinesOf(c.check.out))
            if (line.find(": warning: ") == std::string::npos) lines.push_back(line);
        ASSERT_EQ(lines.size(), 6u) << c.check.out << c.check.err;
        EXPECT_EQ(c.check.err, "");
        std::vector<std::string> rejections;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; "cannot " later in a line does not count.
        for (const std::string& line : lines)
            if (line.rfind("cannot ", 0) == 0) rejections.push_back(line);
        if (c.checked.Accepted()) {
            EXPECT_TRUE(c.check.exitedWithZero) << c.check.status;
            // The message is evaluated only when the expectation fails, and then the list has a
            // first element.
            EXPECT_TRUE(rejections.empty()) << rejections.front();
        } else {
            EXPECT_TRUE(c.check.exitedWithOne) << c.check.status;
            // Has to be an assertion that stops the test, as the next line indexes the first
            // rejection.
            ASSERT_EQ(rejections.size(), 1u) << c.check.out;
            EXPECT_EQ(rejections[0], LoadLine(c.checked));
            // The program on the larger screen prints the same words.
            if (largeScreen) {
                EXPECT_EQ(LoadLine(c.checked), LoadLine(c.mine));
            }
        }
    }
}

TEST_F(BadDataTest, AcceptedOdditiesRunTheScene) {
    for (const PreparedCase& c : cases) {
        if (c.skipped || !c.mine.Accepted()) continue;
        SCOPED_TRACE(c.spec.name);
        ProgramRun run;
        // Escape after frame 3 ends a scene that would otherwise go on; the run must then have
        // counted 4 frames.
        run.AfterFrame(3, [] { TestKey(VK_ESCAPE, KeyAction::Press); });
        StandardErrorCapture capture(root + "/output/in-process.err");
        const int status = run.RunWinMain(c.directory);
        const std::string err = capture.Finish();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err, "");
        EXPECT_EQ(loadFailure, "");
        EXPECT_EQ(run.runFrames, 4);
        // A clean exit alone would also fit a run that showed nothing but cleared frames.
        EXPECT_TRUE(ShowsAnything(run.lastRunFrame));
        if (HasFailure()) return;
    }
}

}  // namespace
