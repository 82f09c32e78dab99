// groupsim: the simulated service for tests, the demo and benchmarks.
//   groupsim --port P (--data FILE | --generate RECIPE) [--log] [--log-file FILE]
#include "groupsim/data_generator.h"
#include "groupsim/fixture_loader.h"
#include "groupsim/groupsim_server.h"

#include <QString>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <thread>

using namespace brindle::groupsim;

namespace {

const char kUsage[] =
    "usage: groupsim --port P (--data FILE | --generate RECIPE) [--log] [--log-file FILE]\n"
    "  --port P           port on 127.0.0.1 (0 picks a free one); default 0\n"
    "  --data FILE        JSON fixture with groups, messages, files, users and faults\n"
    "  --generate RECIPE  generated data, e.g. \"groups=3,messages=2000,seed=7\"\n"
    "  --log              one line per request on standard output\n"
    "  --log-file FILE    the same lines into a file\n"
    "The first line on standard output is \"groupsim listening on 127.0.0.1:PORT\".\n"
    "Stops on SIGTERM, SIGINT or POST http://groupsim.control/shutdown.\n";

struct Options {
    int port = 0;
    QString dataFile;
    std::string generate;
    bool log = false;
    std::string logFile;
};

bool parseArguments(int argc, char **argv, Options &options, std::string &error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checked before the value-taking options, so a final "--port" with nothing after it is
        // reported as lacking its value. An unknown final word gets the same message.
        const bool hasValue = i + 1 < argc;
        if (arg == "--log") {
            options.log = true;
        } else if (arg == "--help" || arg == "-h") {
            // An empty error tells main to print the usage and exit 0.
            error.clear();
            return false;
        } else if (!hasValue) {
            error = arg + " is unknown or lacks its value";
            return false;
        } else if (arg == "--port") {
            bool ok = false;
            options.port = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            // toInt fails on non-digits, and the range check keeps a valid TCP port. 0 asks for a
            // free one.
            if (!ok || options.port < 0 || options.port > 65535) {
                error = "--port needs a port number";
                return false;
            }
        } else if (arg == "--data") {
            options.dataFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--generate") {
            options.generate = argv[++i];
        } else if (arg == "--log-file") {
            options.logFile = argv[++i];
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // At least one source is needed, and both may be given.
    if (options.dataFile.isEmpty() && options.generate.empty()) {
        error = "give --data FILE or --generate RECIPE";
        return false;
    }
    return true;
}

bool loadData(const Options &options, SimData &data, std::string &error)
{
    QString why;
    if (!options.dataFile.isEmpty()) {
        auto loaded = loadFixtureFile(options.dataFile, &why);
        if (!loaded) {
            error = why.toStdString();
            return false;
        }
        // A fixture is merged first, then generated data.
        data.merge(std::move(*loaded));
    }
    if (!options.generate.empty()) {
        const auto recipe = parseGeneratorRecipe(options.generate, &why);
        if (!recipe) {
            error = why.toStdString();
            return false;
        }
        data.merge(generate(*recipe));
    }
    return true;
}

// Waits for SIGTERM or SIGINT (blocked in every thread) and stops the server.
void watchSignals(GroupsimServer &server, const std::atomic<bool> &done)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    // Waking every 200 ms lets the loop see done after the server stops by other means, such as
    // the shutdown request.
    const timespec poll{0, 200 * 1000 * 1000};
    while (!done) {
        if (sigtimedwait(&set, nullptr, &poll) > 0) {
            server.requestStop();
            return;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    std::string error;
    if (!parseArguments(argc, argv, options, error)) {
        std::cerr << (error.empty() ? "" : "groupsim: " + error + "\n") << kUsage;
        return error.empty() ? 0 : 2;
    }
    SimData data;
    if (!loadData(options, data, error)) {
        std::cerr << "groupsim: " << error << "\n";
        return 2;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocking here, before the server starts any thread, makes every later thread inherit the
    // mask. SIGTERM and SIGINT then stay pending for sigtimedwait instead of killing the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    GroupsimServer server(std::move(data));
    std::mutex logMutex;
    std::ofstream logFile;
    if (!options.logFile.empty()) {
        // Appends, so runs sharing one log file keep earlier lines.
        logFile.open(options.logFile, std::ios::app);
        if (!logFile) {
            std::cerr << "groupsim: cannot write " << options.logFile << "\n";
            return 2;
        }
    }
    if (options.log || logFile.is_open())
        server.setRequestLog([&](const std::string &line) {
            // One lock covers both outputs, so lines from concurrent calls do not interleave.
            std::lock_guard lock(logMutex);
            if (options.log)
                std::cout << line << std::endl;
            if (logFile.is_open())
                logFile << line << std::endl;
        });
    // A negative port means listening failed. Otherwise it is the real port, which matters when 0
    // was asked.
    const int port = server.start(options.port);
    if (port < 0) {
        std::cerr << "groupsim: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }
    // std::endl flushes, so a process reading this first line sees it at once.
    std::cout << "groupsim listening on 127.0.0.1:" << port << std::endl;

    std::atomic<bool> done{false};
    std::thread watcher(watchSignals, std::ref(server), std::cref(done));
    server.wait();
    // Set only after wait returns, so the watcher leaves its loop within one 200 ms timeout and
    // join can finish.
    done = true;
    watcher.join();
    return 0;
}
