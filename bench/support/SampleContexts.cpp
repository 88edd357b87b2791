/*
 * Builds one fixed insertion context whose label, placeholder and nearby text all point to a tax
 * number, while the nearby text also mentions a VAT ID, an address and bank details, so words that
 * suit other entries compete with the right ones.
 */
#include "bench/support/SampleContexts.h"

namespace textorra::bench {

InsertionContext taxFormContext() {
  InsertionContext context;
  context.appName = "Firefox";
  context.bundleID = "org.mozilla.firefox";
  context.windowTitle = "Umsatzsteuer-Voranmeldung 2025 – Mein Finanzamt";
  context.fieldRole = "AXTextField";
  context.fieldLabel = "Steuernummer des Unternehmens";
  context.fieldPlaceholder = "z. B. 12/345/67890";
  context.nearbyText =
      "Angaben zum Unternehmen. Bitte geben Sie die Steuernummer an, unter der das "
      "Unternehmen beim zuständigen Finanzamt geführt wird. Die Umsatzsteuer-"
      "Identifikationsnummer (USt-IdNr.) ist hier nicht gemeint. Anschrift und "
      "Bankverbindung folgen im nächsten Abschnitt; Rückfragen richten Sie bitte an das "
      "Finanzamt München, Abteilung Körperschaften.";
  return context;
}

}  // namespace textorra::bench
