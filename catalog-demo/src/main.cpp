// catalog-demo: serves the demo catalogue until interrupted.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Form.h"
#include "catalog_demo/Server.h"

namespace {

// Takes the stream as a parameter so that asked-for help goes to standard output, where it can be
// piped. The %d in the port line is filled from CATALOG_DEMO_DEFAULT_PORT; the other defaults are
// plain text and must be kept in step by hand.
void Usage(FILE* out) {
    std::fprintf(
        out,
        "usage: catalog-demo [--bind ADDR] [--port N] [--data DIR] [--files DIR] [--reset] "
        "[LIMITS] [--help]\n"
        "  --bind ADDR  address to listen on (default 127.0.0.1)\n"
        "  --port N     port to listen on, 0 for any free port (default %d)\n"
        "  --data DIR   data folder (default $XDG_DATA_HOME/catalog-demo or "
        "~/.local/share/catalog-demo)\n"
        "  --files DIR  serve the catalogue's files from DIR instead of the data folder's\n"
        "               (the data folder then must hold a seeded database)\n"
        "  --reset      wipe the data folder and seed the demo catalogue again\n"
        "  --max-connections N              open connections in all (default 1024)\n"
        "  --max-connections-per-address N  from one client address (default 64)\n"
        "  --request-seconds N  time a request has to arrive in full (default 10)\n"
        "  --sessions-per-client N  sessions one client address holds (default 1000)\n"
        "The demo accounts' password comes from $CATALOG_DEMO_PASSWORD (default: see "
        "docs/catalog-demo.md).\n",
        CATALOG_DEMO_DEFAULT_PORT);
}

// Returns the exit status, so that main can write `return Bad(...)`. Status 2 means a mistake on
// the command line; 1 is left for a server that did not start.
int Bad(const std::string& message) {
    std::fprintf(stderr, "catalog-demo: %s (try --help)\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    catalog_demo::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not read
        // it again as an option: with "--port 8080" at i = 1, i becomes 2 and the loop goes on at
        // 3. A missing or empty value returns false and changes neither i nor out.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else if (arg == "--reset") {
            options.reset = true;
        } else if (arg == "--bind") {
            if (!value(options.bind)) return Bad("--bind needs an address");
        } else if (arg == "--port") {
            std::string text;
            if (!value(text)) return Bad("--port needs a number");
            auto port = catalog_demo::ParseInt(text);
            if (!port || *port < 0 || *port > 65535)
                return Bad("--port needs a number from 0 to 65535");
            options.port = *port;
        } else if (arg == "--data") {
            if (!value(options.dataDir)) return Bad("--data needs a folder");
        } else if (arg == "--files") {
            // The four limits share one branch: the chain picks the address of the field to set,
            // and nullptr for any other argument falls through to the refusal below.
            if (!value(options.filesDir)) return Bad("--files needs a folder");
        } else if (int* limit = arg == "--max-connections" ? &options.maxConnections
                                : arg == "--max-connections-per-address"
                                    ? &options.maxConnectionsPerAddress
                                : arg == "--request-seconds"     ? &options.requestSeconds
                                : arg == "--sessions-per-client" ? &options.sessionsPerClient
                                                                 : nullptr) {
            std::string text;
            // A missing value, text that is no number and a number below 1 all end in the same
            // message.
            auto n = value(text) ? catalog_demo::ParseInt(text) : std::nullopt;
            if (!n || *n < 1) return Bad(arg + " needs a positive number");
            *limit = *n;
        } else {
            return Bad("unknown argument " + arg);
        }
    }
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // every thread started below inherits the mask
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    catalog_demo::Server server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "catalog-demo: %s\n", error.c_str());
        return 1;
    }
    // Asked for after Start, because with --port 0 the port is not known earlier.
    std::printf("catalog-demo listening on %s\n", server.BaseUrl().c_str());
    std::printf("demo accounts: %s and %s, password %s\n",
                catalog_demo::Server::DemoLogin().c_str(),
                catalog_demo::Server::DemoGuestLogin().c_str(),
                std::getenv("CATALOG_DEMO_PASSWORD") ? "from $CATALOG_DEMO_PASSWORD"
                                                     : "the documented default");
    // Output to a pipe or file is buffered, and main now blocks: without the flush a reader would
    // wait for these lines until shutdown.
    std::fflush(stdout);
    int sig = 0;
    // Waits for one of the blocked signals, so Stop runs as ordinary code on the main thread and
    // not inside a signal handler.
    sigwait(&signals, &sig);
    std::printf("catalog-demo: stopping\n");
    server.Stop();
    return 0;
}
