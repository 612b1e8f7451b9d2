#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of a request that must never be sent twice. Qt's HTTP layer sends a request again on its own
// when the connection breaks before the answer (a kept-alive connection the server closed, for one), and
// rewinds the body to do so. This body cannot be rewound: Qt then gives up with ContentReSendError, and
// the server has received the request at most once.
//
// Qt reads an upload device as it goes only when the request forbids buffering (DoNotBufferUploadData)
// and declares its Content-Length; otherwise it copies the body first and rewinds the copy.
class SingleUseBody final : public QIODevice {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleUseBody)

public:
    SingleUseBody(QByteArray bytes, QObject* parent);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_bytes;
    qint64 m_position = 0;
};
