#pragma once

#include <QDateTime>
#include <QString>

class DateSourceCounts;
class JsonWriter;

// How organize writes the dates of its files, the same way in its plan and in its summary.

// The member "date": the ISO time, or null for a file that has no date (dateSource "none").
void writeDate(JsonWriter& json, const QDateTime& date);

// The member "dateSources": an object of each dateSource met and its count of files.
void writeDateSources(JsonWriter& json, const DateSourceCounts& counts);

// "Date sources: exif 1204, file 37", in the order and with the keys of dateSources.
QString dateSourcesLine(const DateSourceCounts& counts);
