#include "CommandLine.h"

#include "Strings.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

constexpr char kEngineArguments[] = "--webEngineArgs";

struct Parsed
{
    bool parsed = false;
    bool help = false;
    bool version = false;
    QString reason;
};

Parsed parse(QStringList arguments)
{
    // The engine's part is the engine's alone.
    const qsizetype engine = arguments.indexOf(QLatin1String(kEngineArguments));
    if (engine > 0)
        arguments.resize(engine);
    QCommandLineParser parser;
    // "-name" is one option, as Qt's own options are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        QStringList { QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?") });
    const QCommandLineOption version(
        QStringList { QStringLiteral("v"), QStringLiteral("version") });
    parser.addOption(help);
    parser.addOption(version);
    Parsed parsed;
    parsed.parsed = parser.parse(arguments);
    parsed.help = parser.isSet(help);
    parsed.version = parser.isSet(version);
    parsed.reason = parser.errorText();
    return parsed;
}

} // namespace

int CommandLine::Outcome::finish() const
{
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    std::fflush(stdout);
    return status;
}

CommandLine::Outcome CommandLine::answerInformation(const QStringList &arguments)
{
    const Parsed parsed = parse(arguments);
    if (parsed.help)
        return { true, 0, QByteArray(Strings::CommandLineHelp), QByteArray() };
    if (parsed.version)
        return {
            true, 0,
            fixedText(Strings::CommandLineVersion).arg(QLatin1String(QUORVEL_VERSION)).toUtf8(),
            QByteArray()
        };
    return {};
}

CommandLine::Outcome CommandLine::refuseUnknownOptions(const QStringList &arguments)
{
    const Parsed parsed = parse(arguments);
    if (parsed.parsed)
        return {};
    return { true, 2, QByteArray(),
             fixedText(Strings::CommandLineRefused).arg(parsed.reason).toLocal8Bit() };
}
