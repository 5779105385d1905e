#pragma once
// A pseudo-terminal pair: the program opens the slave as its serial device; the test reads
// what arrived on the master.

#include <QByteArray>
#include <QString>

namespace lanxu::test {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    // Reads whatever arrives on the master until 'count' bytes came or 'ms' passed.
    QByteArray read(int count, int ms = 2000);
    // Writes bytes on the master: the program reads them from the slave.
    bool write(const QByteArray& bytes);
    // Bytes waiting on the master right now.
    QByteArray readAvailable() { return read(1 << 16, 50); }

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

}  // namespace lanxu::test
