// sk_load: kept-alive HTTP/1.1 load on one address, one JSON line of what came back.
//
//     sk_load --port P [--host 127.0.0.1] [--connections N] [--threads T] [--seconds S]
//             [--get PATH | --post PATH --body FORM [--content-type TYPE]]

#include "bench/load/LoadClient.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: sk_load --port P [--host 127.0.0.1] [--connections N] [--threads T] [--seconds S]\n"
    "               [--get PATH | --post PATH --body FORM [--content-type TYPE]]\n";

// Each connection holds a descriptor: the usual soft limit of 1,024 would refuse the largest loads.
void raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool number(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0;
}

} // namespace

int main(int argc, char** argv) {
    sk::bench::LoadClient::Options options;
    std::string method = "GET";
    std::string path = "/";
    std::string body;
    std::string contentType = "application/x-www-form-urlencoded";
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "sk_load: %s needs a value\n%s", name.c_str(), usage);
            return 2;
        }
        const std::string& value = args[++i];
        double n = 0;
        const bool isNumber = number(value, n);
        if (name == "--port" && isNumber && n >= 1 && n <= 65535)
            options.port = int(n);
        else if (name == "--host")
            options.host = value;
        else if (name == "--connections" && isNumber && n >= 1 && n <= 100000)
            options.connections = unsigned(n);
        else if (name == "--threads" && isNumber && n >= 1 && n <= 256)
            options.threads = unsigned(n);
        else if (name == "--seconds" && isNumber && n > 0 && n <= 3600)
            options.seconds = n;
        else if (name == "--get")
            method = "GET", path = value;
        else if (name == "--post")
            method = "POST", path = value;
        else if (name == "--body")
            body = value;
        else if (name == "--content-type")
            contentType = value;
        else {
            std::fprintf(stderr, "sk_load: bad option %s %s\n%s", name.c_str(), value.c_str(), usage);
            return 2;
        }
    }
    if (options.port == 0) {
        std::fprintf(stderr, "sk_load: --port is needed\n%s", usage);
        return 2;
    }
    raiseOpenFileLimit();
    options.request =
        sk::bench::LoadClient::request(method, options.host, options.port, path, contentType, body);
    const sk::bench::LoadClient::Result result = sk::bench::LoadClient::run(options);
    std::printf("%s\n", result.json().c_str());
    return 0;
}
