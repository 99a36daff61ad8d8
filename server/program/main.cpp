// velorak-server: the Velorak game server. See --help and server/README.md.
#include "DatabasePool.h"
#include "HttpServer.h"
#include "Schema.h"
#include "ServerConfig.h"

#include <csignal>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace {

// Exit statuses.
constexpr int kExitBadArguments = 2;
constexpr int kExitStoreUnavailable = 1;
constexpr int kExitCannotListen = 3;

} // namespace

int main(int argc, char** argv) {
    server::ServerConfig config;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    bool helpWanted = false;
    std::string error;
    if (!config.parseArguments(arguments, helpWanted, error)) {
        std::cerr << "velorak-server: " << error << std::endl;
        return kExitBadArguments;
    }
    if (helpWanted) {
        std::cout << server::ServerConfig::usage();
        return 0;
    }

    // SIGTERM and SIGINT are taken by one thread with sigwait: every other thread blocks them,
    // so no request thread is interrupted halfway through a write.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // A store that hits the file size limit (the disk quota of a file store) must fail its
    // writes with an error the requests report, not kill the server with every request in it.
    std::signal(SIGXFSZ, SIG_IGN);

    std::size_t connections =
        static_cast<std::size_t>(config.dbConnections > 0 ? config.dbConnections : config.threads);
    std::unique_ptr<server::DatabasePool> pool =
        server::DatabasePool::forUrl(config.db, connections, error, config.sqliteSyncEveryCommit,
                                     static_cast<std::size_t>(config.dbReadTrips));
    if (!pool) {
        std::cerr << "velorak-server: --db: " << error << std::endl;
        return kExitBadArguments;
    }
    try {
        server::DatabasePool::Lease lease = pool->acquire();
        int before = server::Schema::migrate(lease.db());
        if (before != server::Schema::latestVersion()) {
            std::cerr << "velorak-server: schema migrated from version " << before << " to "
                      << server::Schema::latestVersion() << std::endl;
        }
    } catch (const server::DatabaseError& failure) {
        std::cerr << "velorak-server: the database is unavailable: " << failure.what() << std::endl;
        return kExitStoreUnavailable;
    }

    server::HttpServer http(config, *pool,
                            [] { return static_cast<std::int64_t>(std::time(nullptr)); });
    if (!http.bind(error)) {
        std::cerr << "velorak-server: " << error << std::endl;
        return kExitCannotListen;
    }
    std::thread stopper([&http, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::cerr << "velorak-server: stopping (signal " << signal << ")" << std::endl;
        http.stop();
    });
    std::cout << "listening on " << config.host << ":" << http.port() << std::endl;
    http.run();
    // run() also returns when serving fails; wake the signal thread so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cerr << "velorak-server: stopped" << std::endl;
    return 0;
}
