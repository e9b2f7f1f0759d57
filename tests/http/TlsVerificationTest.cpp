/*
 * Checks that CurlHttpClient refuses an HTTPS server whose certificate no authority vouches for,
 * and that the form is not handed over. The test makes a key and certificate in memory, serves
 * them from a second thread and posts to that server. The refusal must arrive as an ordinary
 * result through the callback.
 */
#include "engine/backends/curl/CurlHttpClient.h"
#include "engine/services/FormBody.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace sk {
namespace {

// A certificate for 127.0.0.1 that signs itself: what a machine in the middle would show.
struct SelfSigned {
    // Both are owned here. The certificate takes its own reference to the key, so each is freed
    // once in the destructor.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();

    SelfSigned() {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from now for 3600 seconds, so the dates give no reason for a refusal.
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which makes the certificate self-signed. Signing
        // comes last because the signature covers the fields set before it.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

TEST(CurlHttpClientTls, RefusesAServerWhoseCertificateItCannotVerify) {
    SelfSigned identity;
    ASSERT_NE(identity.key, nullptr);
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    // Atomic because the handler runs on the server's side and the test reads it from its own
    // thread.
    std::atomic<int> handled{0};
    server.Post("/x", [&](const httplib::Request&, httplib::Response& res) {
        ++handled;
        res.set_content("taken", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });

    CurlHttpClient client;
    std::optional<HttpResult> result;
    client.post("https://127.0.0.1:" + std::to_string(port) + "/x", "a=1", FormBody::contentType,
                [&](const HttpResult& r) { result = r; });
    EXPECT_TRUE(client.settle(5000));
    // Stopped and joined before the next ASSERT, which may leave the function: destroying a thread
    // that is still joinable ends the whole process.
    server.stop();
    thread.join();

    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, HttpResultKind::connectionError);
    EXPECT_EQ(result->text, "");
    EXPECT_NE(result->error, "");
    // The handler never ran, so the connection failed before the request was delivered and not
    // merely when the reply was read.
    EXPECT_EQ(handled.load(), 0);
}

} // namespace
} // namespace sk
