// Live capture on the loopback interface (its counts on exit, interrupts, link types it
// cannot decode), and the progress line on a terminal. Every wait here is for something
// the program does: a frame in its output, a text on the terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pcap/pcap.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "siftcap_fixture.h"

namespace siftcap::testing {
namespace {

constexpr uint16_t kLivePort = 47923;
const std::string kLiveFilter = "udp dst port " + std::to_string(kLivePort);

// Sends small datagrams to 127.0.0.1 on kLivePort, one per call.
class LoopbackSender {
public:
    static constexpr std::string_view kPayload = "siftcap live test";

    LoopbackSender() {
        socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        target_.sin_family = AF_INET;
        target_.sin_port = htons(kLivePort);
        target_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~LoopbackSender() { close(socket_); }
    LoopbackSender(const LoopbackSender&) = delete;
    LoopbackSender& operator=(const LoopbackSender&) = delete;

    bool ready() const { return socket_ >= 0; }
    void send() const {
        sendto(socket_, kPayload.data(), kPayload.size(), 0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
    }

private:
    int socket_ = -1;
    sockaddr_in target_{};
};

// A pseudo-terminal: the child writes to `terminal`, the test reads `master` without
// blocking and keeps everything it has read in `screen`.
class Terminal {
public:
    Terminal() {
        if (openpty(&master, &terminal, nullptr, nullptr, nullptr) != 0) return;
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(terminal, F_SETFD, FD_CLOEXEC);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Terminal() {
        if (terminal >= 0) close(terminal);
        if (master >= 0) close(master);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool ready() const { return master >= 0; }
    const std::string& read() {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(master, chunk, sizeof chunk)) > 0) screen.append(chunk, static_cast<size_t>(n));
        return screen;
    }

    int master = -1;
    int terminal = -1;
    std::string screen;
};

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The three lines a live capture ends with; the numbers of frames received by the filter
// and dropped by the kernel are the system's, so only their form is checked.
void expectCountsOnExit(const std::string& err, uint64_t captured) {
    const auto lines = splitLines(err);
    ASSERT_EQ(lines.size(), 3u) << err;
    EXPECT_EQ(lines[0], "siftcap: " + std::to_string(captured) + " frames captured");
    std::smatch received;
    ASSERT_TRUE(std::regex_match(lines[1], received, std::regex("siftcap: ([0-9]+) frames received by filter"))) << err;
    EXPECT_GE(std::stoull(received[1]), captured);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("siftcap: [0-9]+ frames dropped by kernel"))) << err;
}

size_t frameHeaders(const std::string& out) {
    size_t count = 0;
    for (const auto& line : splitLines(out)) count += line.rfind("frame ", 0) == 0;
    return count;
}

// Output into a file is handed over in blocks, output onto a terminal frame by frame;
// either way --count ends the capture and the counts follow.
TEST_F(SiftcapTest, LiveCaptureOnLoopbackShowsTheFramesSentAndCountsThem) {
    if (geteuid() != 0) GTEST_SKIP() << "live capture needs root";
    LoopbackSender sender;
    ASSERT_TRUE(sender.ready());
    for (const bool onTerminal : {false, true}) {
        SCOPED_TRACE(onTerminal ? "output on a terminal" : "output into a file");
        Terminal screen;
        ASSERT_TRUE(screen.ready());
        ProgramRun run;
        run.args = {SIFTCAP_PATH, "-i", "lo", "-c", "2", "--json", "-x", "-f", kLiveFilter};
        if (onTerminal) run.stdoutFd = screen.terminal;
        // Until the capture is running nothing is seen, so keep sending until siftcap has two.
        run.whileRunning = [&](const RunningChild&) {
            sender.send();
            screen.read();
        };
        const auto result = runProgram(run);
        if (result.exitCode == 7) GTEST_SKIP() << "capture on lo is not possible here: " << result.err;

        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto objects = jsonLines(onTerminal ? withoutCarriageReturns(screen.read()) : result.out);
        ASSERT_EQ(objects.size(), 2u);
        for (size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(objects[i].at("frame").number, i + 1);
            EXPECT_EQ(objects[i].at("length").number, 14 + 20 + 8 + LoopbackSender::kPayload.size());
            const auto lines = texts(objects[i]);
            ASSERT_GE(lines.size(), 3u);
            // Loopback frames: zero hardware addresses, then the IPv4 type.
            EXPECT_EQ(lines[0].substr(0, 50), "0000: 00 00 00 00 00 00 00 00 00 00 00 00 08 00 45");
            EXPECT_EQ(lines[2].substr(0, 11), "0032: 00 01");  // the end of 127.0.0.1
            EXPECT_EQ(lines[2].substr(18, 5), "BB 33");        // the destination port
        }
        expectCountsOnExit(result.err, 2);
    }
}

// Interrupted once the first frame is out (into a file, so written while the capture
// goes on, not only at its end): every frame read is shown, then counted.
TEST_F(SiftcapTest, AnInterruptEndsALiveCaptureWithItsCounts) {
    if (geteuid() != 0) GTEST_SKIP() << "live capture needs root";
    LoopbackSender sender;
    ASSERT_TRUE(sender.ready());
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signalNumber));
        bool signalled = false;
        ProgramRun run;
        run.args = {SIFTCAP_PATH, "-i", "lo", "-B", "4096", "-x", "-f", kLiveFilter};
        run.whileRunning = [&](const RunningChild& child) {
            if (signalled) return;
            if (child.out().find("frame 1, ") == std::string::npos) {
                sender.send();
                return;
            }
            kill(child.pid, signalNumber);
            signalled = true;
        };
        const auto result = runProgram(run);
        if (result.exitCode == 7) GTEST_SKIP() << "capture on lo is not possible here: " << result.err;

        EXPECT_TRUE(signalled);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const size_t shown = frameHeaders(result.out);
        EXPECT_GE(shown, 1u);
        expectCountsOnExit(result.err, shown);
    }
}

// Frames of a link type that cannot be decoded would never count towards -c, so the
// capture would never end: it is refused before it starts.
// The "any" interface gives Linux cooked frames: they count towards --count, so the
// capture ends, and decode from their link header on.
TEST_F(SiftcapTest, ALiveCaptureOnAnyDecodesLinuxCookedFrames) {
    if (geteuid() != 0) GTEST_SKIP() << "live capture needs root";
    LoopbackSender sender;
    ASSERT_TRUE(sender.ready());
    ProgramRun run;
    run.args = {SIFTCAP_PATH, "-i", "any", "-c", "2", "--json", "--detail", "1", "-f", kLiveFilter};
    run.whileRunning = [&](const RunningChild&) { sender.send(); };
    const auto result = runProgram(run);
    if (result.exitCode == 7) GTEST_SKIP() << "capture on any is not possible here: " << result.err;
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), 2u);
    for (const auto& object : objects) {
        const auto lines = texts(object);
        const bool cooked = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("SLL   Protocol       08.00 (IPv4)", 0) == 0;
        });
        EXPECT_TRUE(cooked) << ::testing::PrintToString(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "IP    Dest. address  127.0.0.1"), lines.end())
            << ::testing::PrintToString(lines);
    }
    expectCountsOnExit(result.err, 2);
}

// With standard error on a terminal and standard output in a file, a slow input shows a
// progress line, which is gone again at the end. The line comes a quarter second after the
// start, at the next frame read, so frames trickle in until it is on the screen; then the
// input ends.
TEST_F(SiftcapTest, ProgressLineShowsOnATerminalAndIsCleared) {
    Terminal screen;
    ASSERT_TRUE(screen.ready());
    int feed[2];
    ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);

    const std::vector<uint8_t> frame = udpFrame(1, 2, "progress");
    writePcap(path("one.pcap"), DLT_EN10MB, {CapturedFrame{frame, 0, {}}});
    const std::string file = readFile(path("one.pcap"));
    const std::string record = file.substr(24);  // the frame's record, behind the file header
    ASSERT_EQ(record.size(), 16 + frame.size());
    auto feedBytes = [&](const std::string& bytes) {
        ASSERT_EQ(write(feed[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    feedBytes(file);
    size_t framesFed = 1;
    bool inputEnded = false;

    ProgramRun run;
    run.args = {SIFTCAP_PATH, "-x", "-"};
    run.stdinFd = feed[0];
    run.stderrFd = screen.terminal;
    run.whileRunning = [&](const RunningChild&) {
        if (inputEnded) return;
        if (screen.read().find("siftcap: standard input: ") == std::string::npos) {
            feedBytes(record);
            ++framesFed;
            return;
        }
        close(feed[1]);
        inputEnded = true;
    };
    const auto result = runProgram(run);
    if (!inputEnded) close(feed[1]);
    close(feed[0]);
    screen.read();

    EXPECT_TRUE(inputEnded);
    EXPECT_EQ(result.exitCode, 0);
    // Per frame a header and four dump lines, a blank line between frames.
    EXPECT_EQ(splitLines(result.out).size(), framesFed * 6 - 1);
    const std::regex progress("siftcap: standard input: ([0-9]+) frames, ([0-9]+) bytes");
    size_t lines = 0;
    for (std::sregex_iterator it(screen.screen.begin(), screen.screen.end(), progress), end; it != end; ++it) {
        const uint64_t frames = std::stoull((*it)[1]);
        EXPECT_GE(frames, 1u);
        EXPECT_LE(frames, framesFed);
        EXPECT_EQ(std::stoull((*it)[2]), frames * frame.size()) << it->str();
        ++lines;
    }
    EXPECT_GE(lines, 1u) << screen.screen;
    ASSERT_GE(screen.screen.size(), 4u);
    EXPECT_EQ(screen.screen.substr(screen.screen.size() - 4), "\r\033[K");
}

}  // namespace
}  // namespace siftcap::testing
