#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quill {

// The base of the program's own failures (the data layer's, a workbook's, a document's): the
// message is what the user may be shown as it is, a Russian sentence or the engine's own words;
// what() gives the same text as UTF-8. Whoever only shows a failure catches this.
class Error : public std::exception
{
public:
    explicit Error(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

protected:
    void setMessage(QString message);

private:
    QString m_message;
    std::string m_what;
};

} // namespace quill
