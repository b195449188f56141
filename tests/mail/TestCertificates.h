// A throwaway certificate authority and server certificates it signs, made
// with the openssl tool in a folder of the test's own, for TLS servers the
// tests start. The client is pointed at this authority alone (TrustOnly).
#pragma once

#include <string>

class TestCertificates {
  public:
    struct Pair {
        std::string certificate, key;  // file paths
    };

    // Makes the authority in folder; ok() says whether it worked, error() why not.
    explicit TestCertificates(const std::string& folder);
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    // A server certificate for the names (an openssl subjectAltName list such
    // as "IP:127.0.0.1,DNS:localhost"), valid now, or between two dates
    // written YYYYMMDDHHMMSSZ.
    Pair Issue(const std::string& name, const std::string& altNames, const std::string& startDate = "",
               const std::string& endDate = "");

    // Makes this authority the only one the process trusts: SSL_CERT_FILE
    // names it, SSL_CERT_DIR an empty folder.
    void TrustOnly() const;
    // The authority's file, and a folder that holds it under its hashed name
    // as the system's folder holds its own (made on first use).
    std::string Authority() const { return m_folder + "/ca.pem"; }
    std::string HashedFolder();

  private:
    bool Run(const std::string& command);

    std::string m_folder;
    std::string m_error;
};
