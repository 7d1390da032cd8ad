// Live capture on the loopback interface, and the progress line on a terminal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pcap/pcap.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "siftcap_fixture.h"

namespace siftcap::testing {
namespace {

constexpr uint16_t kLivePort = 47923;

TEST_F(SiftcapTest, LiveCaptureOnLoopbackShowsTheFramesSent) {
    if (geteuid() != 0) GTEST_SKIP() << "live capture needs root";
    const int sender = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kLivePort);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string payload = "siftcap live test";

    ProgramRun run;
    run.args = {SIFTCAP_PATH, "-i", "lo", "-c", "2", "--json", "-x", "-f",
                "udp dst port " + std::to_string(kLivePort)};
    // Until the capture is running nothing is seen, so keep sending until siftcap has two.
    run.whileRunning = [&] {
        sendto(sender, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    };
    run.timeoutSeconds = 20;
    const auto result = runProgram(run);
    close(sender);
    if (result.exitCode == 7) GTEST_SKIP() << "capture on lo is not possible here: " << result.err;

    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), 2u);
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i].at("frame").number, i + 1);
        EXPECT_EQ(objects[i].at("length").number, 14 + 20 + 8 + payload.size());
        const auto lines = texts(objects[i]);
        ASSERT_GE(lines.size(), 3u);
        // Loopback frames: zero hardware addresses, then the IPv4 type.
        EXPECT_EQ(lines[0].substr(0, 50), "0000: 00 00 00 00 00 00 00 00 00 00 00 00 08 00 45");
        EXPECT_EQ(lines[2].substr(0, 11), "0032: 00 01");   // the end of 127.0.0.1
        EXPECT_EQ(lines[2].substr(18, 5), "BB 33");         // the destination port
    }
}

// With standard error on a terminal and standard output in a file, a slow input shows a
// progress line, which is gone again at the end.
TEST_F(SiftcapTest, ProgressLineShowsOnATerminalAndIsCleared) {
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, O_NONBLOCK);
    int feed[2];
    ASSERT_EQ(pipe2(feed, O_CLOEXEC), 0);

    std::vector<CapturedFrame> frames(2);
    frames[0].bytes = udpFrame(1, 2, "first");
    frames[1].bytes = udpFrame(1, 2, "second");
    writePcap(path("two.pcap"), DLT_EN10MB, frames);
    const std::string bytes = readFile(path("two.pcap"));
    const size_t secondFrame = 24 + 16 + frames[0].bytes.size();

    std::thread writer([&] {
        (void)!write(feed[1], bytes.data(), secondFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        (void)!write(feed[1], bytes.data() + secondFrame, bytes.size() - secondFrame);
        close(feed[1]);
    });
    std::string screen;
    auto readScreen = [&] {
        char chunk[256];
        ssize_t n;
        while ((n = read(master, chunk, sizeof chunk)) > 0) screen.append(chunk, static_cast<size_t>(n));
    };
    ProgramRun run;
    run.args = {SIFTCAP_PATH, "-x", "-"};
    run.stdinFd = feed[0];
    run.stderrFd = terminal;
    run.whileRunning = readScreen;
    const auto result = runProgram(run);
    writer.join();
    close(feed[0]);
    readScreen();
    close(terminal);
    close(master);

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(splitLines(result.out).size(), 1u + 3u + 1u + 1u + 3u);  // two headers, dumps, a blank
    EXPECT_NE(screen.find("siftcap: standard input: 2 frames, 95 bytes"), std::string::npos) << screen;
    ASSERT_GE(screen.size(), 4u);
    EXPECT_EQ(screen.substr(screen.size() - 4), "\r\033[K");
}

}  // namespace
}  // namespace siftcap::testing
