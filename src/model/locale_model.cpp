#include "locale_model.h"

LocaleModel::LocaleModel(QObject* parent)
    : QObject(parent) {}

void LocaleModel::set(const QLocale& locale) {
    m_locale = locale;
    emit changed();
}
