/*
 * Builds a small certificate authority with the openssl command-line tool and has it sign server
 * certificates, all under one folder. The constructor writes the authority's database,
 * configuration, key and certificate, which later signing reads back. Each command goes through
 * one shell helper that keeps the first failure and skips what follows, so a caller can check ok()
 * once after several calls.
 */
#include "TestCertificates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Nothing is special to the shell inside single quotes, so an embedded one closes the quotes, adds
// an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

TestCertificates::TestCertificates(const std::string& folder) : m_folder(folder + "/pki") {
    std::error_code ec;
    fs::create_directories(m_folder + "/issued", ec);
    fs::create_directories(m_folder + "/empty", ec);
    std::ofstream(m_folder + "/index.txt").flush();
    std::ofstream(m_folder + "/serial") << "1000\n";
    std::ofstream conf(m_folder + "/ca.cnf");
    conf << "[ca]\ndefault_ca = test\n[test]\ndir = " << m_folder << "\ndatabase = $dir/index.txt\n"
         << "new_certs_dir = $dir/issued\nserial = $dir/serial\nprivate_key = $dir/ca.key\n"
         << "certificate = $dir/ca.pem\ndefault_md = sha256\npolicy = any\nunique_subject = no\n"
         << "default_days = 30\n[any]\ncommonName = supplied\n";
    // Until the stream is closed the text may sit in its buffer, where the openssl process started
    // by Issue would not see it.
    conf.close();
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 -subj "
        "'/CN=Test authority' -keyout " +
        Quoted(m_folder + "/ca.key") + " -out " + Quoted(m_folder + "/ca.pem"));
}

bool TestCertificates::Run(const std::string& command) {
    if (!m_error.empty()) return false;
    const std::string quiet = command + " >>" + Quoted(m_folder + "/openssl.log") + " 2>&1";
    if (std::system(quiet.c_str()) != 0) m_error = "openssl failed: " + command;
    return m_error.empty();
}

// Makes a key and a request, then has the authority sign it. The paths come back even when a
// command failed, so check ok() first.
TestCertificates::Pair TestCertificates::Issue(const std::string& name, const std::string& altNames,
                                               const std::string& startDate, const std::string& endDate) {
    Pair pair{m_folder + "/" + name + ".pem", m_folder + "/" + name + ".key"};
    const std::string request = m_folder + "/" + name + ".csr";
    const std::string extensions = m_folder + "/" + name + ".ext";
    std::ofstream(extensions) << "subjectAltName = " << altNames << "\nextendedKeyUsage = serverAuth\n";
    Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj " +
        Quoted("/CN=" + name) + " -keyout " + Quoted(pair.key) + " -out " + Quoted(request));
    // With both dates empty no option is added and default_days applies: 30 days from now.
    std::string dates;
    if (!startDate.empty()) dates += " -startdate " + startDate;
    if (!endDate.empty()) dates += " -enddate " + endDate;
    Run("openssl ca -batch -notext -config " + Quoted(m_folder + "/ca.cnf") + dates + " -extfile " +
        Quoted(extensions) + " -in " + Quoted(request) + " -out " + Quoted(pair.certificate));
    return pair;
}

void TestCertificates::TrustOnly() const {
    ::setenv("SSL_CERT_FILE", (m_folder + "/ca.pem").c_str(), 1);
    ::setenv("SSL_CERT_DIR", (m_folder + "/empty").c_str(), 1);
}

std::string TestCertificates::HashedFolder() {
    const std::string folder = m_folder + "/hashed";
    if (!fs::exists(folder + "/ca.pem")) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        fs::copy_file(Authority(), folder + "/ca.pem", ec);
        // Adds the links named by subject hash through which OpenSSL finds an issuer in a folder.
        Run("openssl rehash " + Quoted(folder));
    }
    return folder;
}
