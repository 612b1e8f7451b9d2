#include "date_sources.h"

#include "iso_time.h"
#include "json_writer.h"

#include "dates/date_source_counts.h"

using namespace Qt::StringLiterals;

void writeDate(JsonWriter& json, const QDateTime& date) {
    json.key(u"date");
    if (date.isValid())
        json.value(isoTime(date));
    else
        json.null();
}

void writeDateSources(JsonWriter& json, const DateSourceCounts& counts) {
    json.key(u"dateSources");
    json.beginObject();
    for (auto it = counts.counts().cbegin(); it != counts.counts().cend(); ++it)
        json.member(dateOriginKey(it.key()), qint64(it.value()));
    json.endObject();
}

QString dateSourcesLine(const DateSourceCounts& counts) {
    QStringList parts;
    for (auto it = counts.counts().cbegin(); it != counts.counts().cend(); ++it)
        parts.append(dateOriginKey(it.key()) + u' ' + QString::number(it.value()));
    return u"Date sources: "_s + (parts.isEmpty() ? u"no file"_s : parts.join(u", "_s));
}
