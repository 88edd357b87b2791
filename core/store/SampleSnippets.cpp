#include "core/store/SampleSnippets.h"

namespace textorra::SampleSnippets {

// Written as it stands (not re-encoded), so its members keep this readable order. Every
// value is made up: test numbers, reserved example domains, an IBAN of zeros.
const std::string_view json = R"json({
  "version": 2,
  "groups": [
    { "id": "steuern", "title": "Steuern" },
    { "id": "kontakt", "title": "Kontakt" },
    { "id": "bank", "title": "Bank" },
    { "id": "beispiele", "title": "Beispiele mit Platzhaltern" }
  ],
  "snippets": [
    {
      "id": "steuernr",
      "title": "Steuernummer",
      "group": "steuern",
      "tags": ["steuer", "finanzamt", "steuer-nr", "tax number"],
      "hint": "Steuernummer des Unternehmens vom Finanzamt, Format NN/NNN/NNNNN. Nicht die persönliche Steuer-ID und nicht die USt-IdNr.",
      "value": "12/345/67890",
      "sensitive": true
    },
    {
      "id": "steuerid",
      "title": "Steuer-ID",
      "group": "steuern",
      "tags": ["steuer", "identifikationsnummer", "idnr", "tin"],
      "hint": "Persönliche steuerliche Identifikationsnummer (11 Ziffern), lebenslang gültig, z. B. für Lohnsteuer oder Einkommensteuer.",
      "value": "12 345 678 901",
      "sensitive": true
    },
    {
      "id": "ustid",
      "title": "USt-IdNr",
      "group": "steuern",
      "tags": ["umsatzsteuer", "vat", "ust-id", "ust"],
      "hint": "Umsatzsteuer-Identifikationsnummer für Rechnungen und EU-Geschäfte, beginnt mit DE.",
      "value": "DE123456789"
    },
    {
      "id": "tel-geschaeftlich",
      "title": "Telefon geschäftlich",
      "group": "kontakt",
      "tags": ["telefon", "phone", "festnetz", "büro"],
      "hint": "Geschäftliche Festnetznummer im internationalen Format.",
      "value": "+49 30 23125000"
    },
    {
      "id": "tel-mobil",
      "title": "Telefon mobil",
      "group": "kontakt",
      "tags": ["telefon", "handy", "mobil", "mobile"],
      "hint": "Mobilnummer im internationalen Format, auch für SMS-Codes.",
      "value": "+49 171 3920000"
    },
    {
      "id": "email-geschaeftlich",
      "title": "E-Mail geschäftlich",
      "group": "kontakt",
      "tags": ["email", "e-mail", "mail"],
      "value": "info@beispiel-gmbh.example"
    },
    {
      "id": "adresse-firma",
      "title": "Firmenadresse",
      "group": "kontakt",
      "tags": ["adresse", "anschrift", "address", "rechnungsadresse"],
      "hint": "Vollständige Postanschrift des Unternehmens, mehrzeilig.",
      "value": "Beispiel GmbH\nMusterstraße 1\n12345 Musterstadt"
    },
    {
      "id": "iban",
      "title": "IBAN",
      "group": "bank",
      "tags": ["iban", "bank", "konto", "sepa", "bankverbindung"],
      "hint": "Geschäftskonto für Überweisungen und SEPA-Lastschriften.",
      "value": "DE00 0000 0000 0000 0000 00",
      "sensitive": true
    },
    {
      "id": "website",
      "title": "Website",
      "group": "kontakt",
      "tags": ["website", "web", "homepage", "url"],
      "value": "https://www.beispiel-gmbh.example"
    },
    {
      "id": "gruss",
      "title": "Grußformel",
      "group": "beispiele",
      "tags": ["gruss", "mail", "signatur"],
      "hint": "Mail-Anfang und Schluss; der Cursor steht danach in der Anrede.",
      "value": "Hallo {{cursor}},\n\n\n\nViele Grüße\nVorname Nachname"
    },
    {
      "id": "rechnungskopf",
      "title": "Rechnungskopf",
      "group": "beispiele",
      "tags": ["rechnung", "datum"],
      "hint": "Kopfzeilen einer Rechnung; fragt beim Einfügen nach der Rechnungsnummer.",
      "value": "Rechnung Nr. {{frage:Rechnungsnummer}}\nRechnungsdatum: {{datum}}\nZahlbar bis: {{datum+14}}"
    },
    {
      "id": "zahlungshinweis",
      "title": "Zahlungshinweis mit IBAN",
      "group": "beispiele",
      "tags": ["zahlung", "überweisung", "konto"],
      "hint": "Satz für Rechnungen, bindet den Eintrag IBAN ein.",
      "value": "Bitte überweisen Sie den Betrag bis {{datum+14}} auf folgendes Konto:\nIBAN: {{snippet:iban}}"
    },
    {
      "id": "zitat",
      "title": "Zitat aus der Zwischenablage",
      "group": "beispiele",
      "tags": ["zitat", "antwort"],
      "hint": "Setzt den zuletzt kopierten Text in Anführungszeichen.",
      "value": "Wie besprochen: „{{zwischenablage}}“"
    }
  ]
}
)json";

}  // namespace textorra::SampleSnippets
