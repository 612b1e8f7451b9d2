#include "loopback_port.h"

#include <QHostAddress>
#include <QTcpServer>

QUrl closedLoopbackEndpoint() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return {};
    QUrl endpoint(QStringLiteral("http://127.0.0.1"));
    endpoint.setPort(probe.serverPort());
    probe.close();
    return endpoint;
}
