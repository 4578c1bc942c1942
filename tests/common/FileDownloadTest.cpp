// Downloads from a small HTTP server on the loopback interface (no internet needed): content
// is saved, error statuses are failures that leave the old file, only web addresses are fetched.
#include "common/extras/FileDownload.h"

#include "TestFolder.h"
#include "common/SaveUtils.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace octopad {
namespace {

using Bytes = std::vector<uint8_t>;

// Answers each request with the canned response for its path; "/redirect" sends the client to
// "/ok". Serves until destroyed.
class LocalHttpServer {
  public:
    // Once the constructor returns, the socket is listening, so a test can request a URL at once.
    // A connection made before the thread reaches accept() waits in the listen queue, which is
    // asked to hold 8.
    LocalHttpServer() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero initialisation leaves sin_port at 0, which makes bind() pick a free port.
        // getsockname() then writes the chosen port back into the same struct, so tests running
        // side by side don't compete for a fixed number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(_listener, 8) != 0 ||
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "could not open a loopback port";
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    // The order matters. The flag is set before accept() is woken, so the loop sees it and ends
    // instead of waiting again. The listener is closed only after the join, because the thread
    // uses the descriptor until then.
    ~LocalHttpServer() {
        _stopping.store(true);
        ::shutdown(_listener, SHUT_RDWR); // wakes accept()
        _thread.join();
        ::close(_listener);
    }

    std::string Url(const std::string& aPath) const {
        return "http://127.0.0.1:" + std::to_string(_port) + aPath;
    }

  private:
    // Builds the whole reply, headers and body, as one string. An unknown path gets a 400.
    static std::string Response(const std::string& aPath) {
        // aExtra holds complete header lines, each with its own line end, because the blank line
        // that closes the headers follows it directly.
        auto answer = [](const std::string& aStatus, const std::string& aBody,
                         const std::string& aExtra = "") {
            return "HTTP/1.1 " + aStatus + "\r\nContent-Length: " + std::to_string(aBody.size()) +
                   "\r\nConnection: close\r\n" + aExtra + "\r\n" + aBody;
        };
        // The explicit length keeps the zero byte: 4 + 1 + 4 = 9 bytes. Without it the string
        // would stop after "game".
        if (aPath == "/ok") return answer("200 OK", std::string("game\0data", 9));
        if (aPath == "/empty") return answer("200 OK", "");
        if (aPath == "/missing") return answer("404 Not Found", "<html>Not Found</html>");
        if (aPath == "/broken") return answer("500 Internal Server Error", "oops");
        if (aPath == "/redirect") return answer("302 Found", "", "Location: /ok\r\n");
        if (aPath == "/to-file") return answer("302 Found", "", "Location: file:///etc/hostname\r\n");
        // Announces 100000000000 bytes but sends only the 5 of "start", so the size limit can be
        // tested without moving that much data.
        if (aPath == "/huge")
            return "HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\nConnection: close\r\n\r\nstart";
        return answer("400 Bad Request", "");
    }

    // Handles one connection at a time, and each gets one response before it is closed.
    void Serve() {
        while (!_stopping.load()) {
            int client = ::accept(_listener, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[1024];
            // TCP may deliver the request in pieces, so reading goes on until the blank line that
            // ends the headers, or until the client closes or fails.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // "GET /path HTTP/1.1"
            const size_t start = request.find(' ') + 1;
            // For "GET /ok HTTP/1.1" the first space is at 3, so start is 4; the next is at 7,
            // giving 3 characters, "/ok". With no space at all, npos + 1 wraps to 0 and the whole
            // text becomes the path, which is answered with 400.
            const std::string path = request.substr(start, request.find(' ', start) - start);
            const std::string response = Response(path);
            ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
            ::shutdown(client, SHUT_WR);
            // Reads until the client closes its side. Closing with unread input could reset the
            // connection and lose a response still on its way.
            while (::recv(client, buffer, sizeof(buffer), 0) > 0) {
            }
            ::close(client);
        }
    }

    int _listener = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

class FileDownloadTest : public testing::Test {
  protected:
    void SetUp() override {
        // A proxy configured on the machine must not take our loopback requests.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
    }
    // Each test gets its own server and folder, built before SetUp() runs and destroyed after the
    // test.
    LocalHttpServer _server;
    TestFolder _dir;
};

TEST_F(FileDownloadTest, SavesTheContentFollowingRedirects) {
    const std::string target = _dir / "image.nes";
    std::string error;
    ASSERT_TRUE(FileDownload::DownloadSync(_server.Url("/ok"), target, &error)) << error;
    EXPECT_EQ(SaveUtils::LoadFile(target), (Bytes{'g', 'a', 'm', 'e', 0, 'd', 'a', 't', 'a'}));

    ASSERT_TRUE(FileDownload::DownloadSync(_server.Url("/empty"), target, &error)) << error;
    EXPECT_EQ(SaveUtils::LoadFile(target), Bytes{});

    ASSERT_TRUE(FileDownload::DownloadSync(_server.Url("/redirect"), target, &error)) << error;
    // 9 is the size of the "/ok" body, so the redirect was followed and its target saved over the
    // previous content.
    EXPECT_EQ(SaveUtils::LoadFile(target)->size(), 9u);
}

TEST_F(FileDownloadTest, FailuresNeverReplaceTheFile) {
    const std::string target = _dir / "image.nes";
    const Bytes old{1, 2, 3};
    struct Case {
        std::string url;
        const char* message;
    };
    const std::vector<Case> cases = {
        {_server.Url("/missing"), "HTTP status 404"},
        {_server.Url("/broken"), "HTTP status 500"},
        {_server.Url("/huge"), "larger than"},
        {_server.Url("/to-file"), ""}, // a redirect to a local file is refused
        {"file:///etc/hostname", ""},  // so is a local file asked for directly
        {"ftp://127.0.0.1/x", ""},
        {"http://127.0.0.1:1/", ""}, // nothing listens there
        {"not a url at all", ""},
    };
    for (const Case& c : cases) {
        // The old file is written anew for each case, so damage done by one case can't affect the
        // next.
        ASSERT_TRUE(SaveUtils::SaveFile(old, target, true));
        std::string error;
        EXPECT_FALSE(FileDownload::DownloadSync(c.url, target, &error)) << c.url;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.url << ": " << error;
        EXPECT_FALSE(error.empty()) << c.url;
        // LoadFile gives an optional, so a deleted file fails this check just as changed content
        // does.
        EXPECT_EQ(SaveUtils::LoadFile(target), old) << c.url;
    }
    // A failed save is reported as such.
    std::string error;
    // The download itself can succeed here; the missing parent folder makes the saving step fail.
    EXPECT_FALSE(FileDownload::DownloadSync(_server.Url("/ok"), _dir / "no/folder/x", &error));
    EXPECT_NE(error.find("Could not save"), std::string::npos) << error;
}

} // namespace
} // namespace octopad
