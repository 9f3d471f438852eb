// Certificate checks of the page fetcher: a server with a certificate nobody vouches for is
// refused the way the user knows it (error 12045); once the certificate is trusted, the same
// server answers, and an "https" address is fetched securely.
#include "core/harvest/pagefetcher.h"

#include "httpfixture.h"

#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

using namespace dq;

namespace {

// A self-signed certificate for 127.0.0.1, made for this test only.
const char kCertificate[] = "-----BEGIN CERTIFICATE-----\n"
                            "MIIDHDCCAgSgAwIBAgIUEPUyEdsUa3J9Xp3wVK3frtH5gacwDQYJKoZIhvcNAQEL\n"
                            "BQAwFDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIwNjEwMDI1MloYDzIxMjYx\n"
                            "MTEyMTAwMjUyWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwggEiMA0GCSqGSIb3DQEB\n"
                            "AQUAA4IBDwAwggEKAoIBAQC/1P9wIHPyN+YjpOJNEkcaHVxR+By4SZxQvsc8fie3\n"
                            "u4nKRHEII4z5d+nx/xg1VGzeRu3cx0B6Sd3i2ZuTEy1daLyb4e2gwhUCvNRADToN\n"
                            "tAl4U0dd0fkZn9r2wHSp8T4Lbk5JLp31xUAxGOHwkzz7zifktiE4022qPlKC0iz5\n"
                            "3jZ3va0aWItkAV6dpHqOikUfwOWrpn40asx/AODD+9G1Bu+29bBOV1X1jw8YlESy\n"
                            "BMpCVzTt2YoprgOha5WNj58cDtZSCzEDqMSUeM1m6MgygyupJGRpusMXD0PBDGqq\n"
                            "KAKu5NJvYOjO0tDPcR+KRi87YAJ68+3p8THZSCZgiYS/AgMBAAGjZDBiMB0GA1Ud\n"
                            "DgQWBBRqfCXOxxgz9HwdZGRAS3OUaScQhjAfBgNVHSMEGDAWgBRqfCXOxxgz9Hwd\n"
                            "ZGRAS3OUaScQhjAPBgNVHRMBAf8EBTADAQH/MA8GA1UdEQQIMAaHBH8AAAEwDQYJ\n"
                            "KoZIhvcNAQELBQADggEBAEkieX2t2MwsuO+EpOIMqblMzGfk80d5NlEnkA5pGS9V\n"
                            "BEH1Xa8FMPqK5R2CKhquFu6KOsYiMHc2p0VKDy6beUvT7DtFj/ARMTFpbNpoFviG\n"
                            "Fkogn2Vlm2wMy3wurR/l/HL5jpETgRFpGIh9J0/3uFb4QSF/vDNKbHKojlvRXKQh\n"
                            "GXGhaiGK7q6bKakRK3h3fDeSTX/9D8oQGwKPYWHE2sPvtnH+DOW7JuYw7aFzFdIc\n"
                            "MkdDPW55iK5SAMacj3aoGM8XHtc7V7hxIs03YVqBgo5gmr5OSYPqJ63R3moBTTps\n"
                            "FmvUje9h4nAzw+NKPoOJLeKp8HwJqNJ3tE4BwYQDfUo=\n"
                            "-----END CERTIFICATE-----\n";
const char kPrivateKey[] = "-----BEGIN PRIVATE KEY-----\n"
                           "MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC/1P9wIHPyN+Yj\n"
                           "pOJNEkcaHVxR+By4SZxQvsc8fie3u4nKRHEII4z5d+nx/xg1VGzeRu3cx0B6Sd3i\n"
                           "2ZuTEy1daLyb4e2gwhUCvNRADToNtAl4U0dd0fkZn9r2wHSp8T4Lbk5JLp31xUAx\n"
                           "GOHwkzz7zifktiE4022qPlKC0iz53jZ3va0aWItkAV6dpHqOikUfwOWrpn40asx/\n"
                           "AODD+9G1Bu+29bBOV1X1jw8YlESyBMpCVzTt2YoprgOha5WNj58cDtZSCzEDqMSU\n"
                           "eM1m6MgygyupJGRpusMXD0PBDGqqKAKu5NJvYOjO0tDPcR+KRi87YAJ68+3p8THZ\n"
                           "SCZgiYS/AgMBAAECggEAPKMri1n2zJ321VWNYydf6lVVlWOEUIyUKMHlYK3QCDfz\n"
                           "ukggIp56NXE+NgyYrmLddvWcwqkJLJ6k0MxQbREmydwNooisAKDY22CtBwInU6WR\n"
                           "SMOqT3HL99mb8VushPuIzTw06tUdgU60l9BxuwYPxNjJq3YW0kui4qmIk2m0ZdbW\n"
                           "z65yK3Us+/+yDnkRCbr1UWSXfVyXTX8AIThZMhqud7PFW0pV2/hRVyX9FZSOwY4h\n"
                           "n++QazWPttYwvNzWfCh7kvXaOi/3Mg/YHIH6wDiP39ssD5zc4eLhLLTMVs1paCUv\n"
                           "ELU7lxNAi8JPKLG7q18nqUzahc96Ntp/XZiA9rOuoQKBgQD7gWGUsA/d6X9xQIKj\n"
                           "uPkfEGDIIM8MPNRG2NYCT3CbEuToBi2B7xCS8ZiqHg84D/8wJnQZvn/BlzB4M/Xv\n"
                           "hu0uGXLcaMFkUOVtgBdgNvKLyGv33kmG8Nb7WniQixlekPXKLZnSVFUO/rEwHU4g\n"
                           "/VCBRDgtgt71fzAlMcRvawKSGwKBgQDDQp2EsZITiaycEsy54gYDjaWBOCS/ANo4\n"
                           "u5CdxR3qbn/78A6BokbxfJS3lQTSn/v5I1YgV0QYyvc/Xav7CKyHT2gPQ8SqnZ5j\n"
                           "iB7nAY4iaKs/Ux+Ej/oJFrmvEEMF5n99fItBmNxm/5lDPDvzwtp0kjZd27vMMor+\n"
                           "nW6s1e7iLQKBgFuoTzOs5lttWTCg3ftk0gVsJplIu6wuDv6yz2uQH+2j+SBGABe2\n"
                           "VEf5HDYDNnCsA8g8e1tWfaDDxLpJ1XsxpQaD58RDuRciFDrPz7UU0Vf39sEilZFD\n"
                           "/FUmJ4Il71zzX2ALNl/ctBL+5vwt8ec76jbx8bdEVpUJgTZM6NXiHdG5AoGAYc6w\n"
                           "kJNSFK9V4ygXnNT3JjiBuuSgo3yN0vVBT4Y5ogCP42cwHQdoefZpmDvxGoBA+18T\n"
                           "+Uc9OR4SE4+cYjbKFU1VVrAfh0dE256HvDcvN1Uu0p2UoBZurLbRdDu1FvOK0RTd\n"
                           "vJIRdRZ7cw5tCYGFY/cJfKJgw7xdm4TIt5LCAlECgYEAtSQViIo+a019RVbr9pYb\n"
                           "9qZBE8jYPrVrWaqt2kLTfnEZM8rdLiUXn5cmY8yS/PK7sD4y9lUohPDjT+bILIDO\n"
                           "vR54e45gyJMdmyXxiPX++d5ocJng4PDZ1gEG4DiIEN7x6YCITul8xYI/HRBy3FG2\n"
                           "2I83rydMnx37XgP7ybWy0ok=\n"
                           "-----END PRIVATE KEY-----\n";

class TlsServer : public QTcpServer
{
public:
    TlsServer() { listen(QHostAddress::LocalHost); }
    QByteArray lastRequest;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(handle);
        socket->setLocalCertificate(QSslCertificate(QByteArray(kCertificate)));
        socket->setPrivateKey(QSslKey(QByteArray(kPrivateKey), QSsl::Rsa));
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            lastRequest += socket->readAll();
            if (!lastRequest.contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 6\r\n\r\nsecret");
            socket->flush();
        });
        connect(socket, &QSslSocket::errorOccurred, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }
};

PageFetcher::Result fetchOnce(const QString &address)
{
    PageFetcher f;
    QSignalSpy spy(&f, &PageFetcher::finished);
    f.fetch(address, PageFetcher::Mode::HttpGet);
    if (!spy.wait(10000))
        return {};
    return spy.first().first().value<PageFetcher::Result>();
}

} // namespace

class TestPageFetcherTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("this Qt has no TLS backend");
    }
    void untrustedCertificateIsRefused()
    {
        TlsServer server;
        const auto r = fetchOnce(u"https://127.0.0.1:"_qs + QString::number(server.serverPort()) + u"/"_qs);
        QVERIFY(!r.ok);
        QVERIFY(r.text.isEmpty());
        QVERIFY2(r.errorString.startsWith(
                     u"HttpSendRequest failed 12045: the certificate of 127.0.0.1 cannot be trusted"_qs),
            qPrintable(r.errorString));
        QVERIFY(!server.lastRequest.contains("secret"));
    }
    void trustedCertificateIsAccepted()
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(QSslCertificate(QByteArray(kCertificate)));
        QSslConfiguration::setDefaultConfiguration(config);
        TlsServer server;
        const auto r = fetchOnce(u"HTTPS://127.0.0.1:"_qs + QString::number(server.serverPort()) + u"/Page"_qs);
        QVERIFY2(r.ok, qPrintable(r.errorString));
        QCOMPARE(r.text, u"secret"_qs);
        QCOMPARE(r.scheme, u"https"_qs);
        QVERIFY(server.lastRequest.startsWith("GET /page HTTP/1.1"));

        // A plain address that redirects to the secure site: the pages after it are asked securely.
        test::HttpFixture plain;
        test::HttpFixture::Answer hop;
        hop.status = 301;
        hop.headers = { { "Location", "https://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/page" } };
        plain.answer("/start", hop);
        server.lastRequest.clear();
        const auto redirected = fetchOnce(plain.base() + u"/start"_qs);
        QVERIFY2(redirected.ok, qPrintable(redirected.errorString));
        QCOMPARE(redirected.text, u"secret"_qs);
        QCOMPARE(redirected.scheme, u"https"_qs);
    }
};

QTEST_GUILESS_MAIN(TestPageFetcherTls)
#include "tst_pagefetcher_tls.moc"
