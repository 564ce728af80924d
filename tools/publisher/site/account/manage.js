// The account page that the launcher opens in the system browser.
window.HalcyonBridge.applyTexts(document);
window.HalcyonBridge.ready();
