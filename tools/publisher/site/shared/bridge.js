// The page side of the launcher bridge, shared by the start page and the login page.
// Commands go to the program through window.external.user(text), one text per command with its
// tokens joined by ','. The program calls the page's global fromApp... functions, one at a time;
// a call that carries an ID waits in the program until the page answers 'received,<ID>', so every
// such call is acknowledged here first, whatever page shows it, and only then handed to the page.
// The expansion agreement is waited for under its ID although its object carries none.
(function () {
  'use strict';

  const LANGUAGES = ['ja', 'en', 'en_gb', 'de', 'fr'];
  const CALLS = [
    'fromAppConfig', 'fromAppLoginUrl', 'fromAppResumeInfo', 'fromAppStartVersionCheck',
    'fromAppServiceAgreement', 'fromAppWarn', 'fromAppExAgree', 'fromAppStartDownload',
    'fromAppDownloadProgress', 'fromAppStartInstall', 'fromAppInstallProgress', 'fromAppWaitPlay',
    'fromAppStartFileCheck', 'fromAppFileCheckProgress', 'fromAppFinishedFileCheck',
    'fromAppSoftkey', 'fromAppSvcRmd'
  ];

  const IMPLIED_IDS = {fromAppExAgree: 13};

  const handlers = {};
  const missing = [];
  const sent = [];

  function hasLauncher() {
    return typeof window.external === 'object' && window.external !== null &&
        typeof window.external.user === 'function';
  }

  function send(command) {
    const text = String(command);
    sent.push(text);
    if (hasLauncher()) {
      window.external.user(text);
    }
  }

  function queryValue(name) {
    const params = new URLSearchParams(window.location.search);
    return params.get(name);
  }

  // The page's language: rc_lang when it is one the launcher passes, else English.
  function language() {
    const asked = queryValue('rc_lang');
    return LANGUAGES.indexOf(asked) >= 0 ? asked : 'en';
  }

  // The launcher's own rule for rc_lang from its Region and Language settings.
  function languageFor(languageIndex, region) {
    if (region === 1 && languageIndex === 0) return 'ja';
    if (region === 2 && languageIndex === 1) return 'en';
    if (region === 3 && languageIndex === 1) return 'en_gb';
    if (region === 3 && languageIndex === 2) return 'de';
    if (region === 3 && languageIndex === 3) return 'fr';
    return ['ja', 'en', 'de', 'fr'][languageIndex] || 'en';
  }

  // The launcher's language setting for a page language (en_gb is English).
  function settingLanguage(pageLanguage) {
    return pageLanguage === 'en_gb' ? 'en' : pageLanguage;
  }

  let currentLanguage = language();

  function lookup(key) {
    const texts = window.HalcyonStrings.texts;
    const own = texts[currentLanguage] || {};
    if (key in own) return own[key];
    if (currentLanguage === 'en_gb' && key in texts.en) return texts.en[key];
    if (missing.indexOf(currentLanguage + ':' + key) < 0) missing.push(currentLanguage + ':' + key);
    return key in texts.en ? texts.en[key] : key;
  }

  function text(key, values) {
    let value = lookup(key);
    if (typeof value !== 'string') return value;
    if (values) {
      Object.keys(values).forEach(function (name) {
        value = value.split('{' + name + '}').join(String(values[name]));
      });
    }
    return value;
  }

  // Fills every element marked data-t (text), data-t-placeholder and data-t-label (aria-label).
  function applyTexts(root) {
    const scope = root || document;
    scope.querySelectorAll('[data-t]').forEach(function (node) {
      node.textContent = text(node.getAttribute('data-t'));
    });
    scope.querySelectorAll('[data-t-placeholder]').forEach(function (node) {
      node.setAttribute('placeholder', text(node.getAttribute('data-t-placeholder')));
    });
    scope.querySelectorAll('[data-t-label]').forEach(function (node) {
      node.setAttribute('aria-label', text(node.getAttribute('data-t-label')));
    });
    document.documentElement.lang = currentLanguage === 'en_gb' ? 'en-GB' : currentLanguage;
  }

  function setLanguage(pageLanguage) {
    if (LANGUAGES.indexOf(pageLanguage) >= 0) currentLanguage = pageLanguage;
    applyTexts(document);
  }

  // The program's texts mark line breaks as "<br/>"; they are shown as text, never as markup.
  function setProgramText(node, value) {
    node.textContent = '';
    String(value === undefined || value === null ? '' : value).split(/<br\s*\/?>/i)
        .forEach(function (line, index) {
          if (index > 0) node.appendChild(document.createElement('br'));
          node.appendChild(document.createTextNode(line));
        });
  }

  // A share of a whole as the page's language writes it, one decimal.
  function percent(value) {
    const digits = Number(value).toFixed(1).replace('.', text('number.decimal'));
    return text('number.percent', {n: digits});
  }

  // The page stays unpainted until its script has put every text in place (the browser keeps
  // showing the page before it meanwhile).
  function ready() {
    document.documentElement.classList.add('ready');
  }

  function element(tag, className, content) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (content !== undefined) node.textContent = content;
    return node;
  }

  function on(name, handler) {
    handlers[name] = handler;
  }

  CALLS.forEach(function (name) {
    window[name] = function (argument) {
      if (argument && typeof argument === 'object' && argument.ID !== undefined) {
        send('received,' + argument.ID);
      } else if (IMPLIED_IDS[name] !== undefined) {
        send('received,' + IMPLIED_IDS[name]);
      }
      const handler = handlers[name];
      if (handler) handler(argument === undefined ? {} : argument);
    };
  });

  function site() {
    return window.HalcyonSite || {auto: null, demoAccounts: []};
  }

  // The demo's own actions, each after the configured pause so that a watcher sees every stage.
  function automatic() {
    return site().auto;
  }

  function later(action) {
    const auto = automatic();
    window.setTimeout(action, auto ? auto.pauseMs : 0);
  }

  window.HalcyonBridge = {
    hasLauncher: hasLauncher,
    send: send,
    sent: sent,
    missing: missing,
    on: on,
    text: text,
    applyTexts: applyTexts,
    language: function () { return currentLanguage; },
    setLanguage: setLanguage,
    languageFor: languageFor,
    settingLanguage: settingLanguage,
    setProgramText: setProgramText,
    percent: percent,
    ready: ready,
    element: element,
    site: site,
    automatic: automatic,
    later: later,
    queryValue: queryValue
  };
})();
