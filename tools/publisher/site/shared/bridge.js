// The page side of the launcher bridge, shared by the start page and the login page.
// Commands go to the program through window.external.user(text), one text per command with its
// tokens joined by ','. The program calls the page's global fromApp... functions, one at a time;
// a call that carries an ID waits in the program until the page answers 'received,<ID>', so every
// such call is acknowledged here first, whatever page shows it, and only then handed to the page.
// The expansion agreement is waited for under its ID although its object carries none.
// The pages run in both launchers' browsers, the older of which takes only ES5 script and few of
// the newer DOM calls: every script here keeps to those (the test command parses them so).
(function () {
  'use strict';

  var LANGUAGES = ['ja', 'en', 'en_gb', 'de', 'fr'];
  var CALLS = [
    'fromAppConfig', 'fromAppLoginUrl', 'fromAppResumeInfo', 'fromAppStartVersionCheck',
    'fromAppServiceAgreement', 'fromAppWarn', 'fromAppExAgree', 'fromAppStartDownload',
    'fromAppDownloadProgress', 'fromAppStartInstall', 'fromAppInstallProgress', 'fromAppWaitPlay',
    'fromAppStartFileCheck', 'fromAppFileCheckProgress', 'fromAppFinishedFileCheck',
    'fromAppSoftkey', 'fromAppSvcRmd'
  ];

  var IMPLIED_IDS = {fromAppExAgree: 13};

  var handlers = {};
  var missing = [];
  var sent = [];

  // A method of the program's own object is no script function in every browser, and merely
  // looking for one may throw: the name alone tells.
  function hasLauncher() {
    try {
      return window.external !== undefined && window.external !== null &&
          'user' in window.external;
    } catch (e) {
      return false;
    }
  }

  function send(command) {
    var text = String(command);
    sent.push(text);
    if (hasLauncher()) {
      window.external.user(text);
    }
  }

  // The first value of a query parameter, decoded as a form encodes it; null when absent.
  function queryValue(name) {
    var pairs = window.location.search.replace(/^\?/, '').split('&');
    for (var i = 0; i < pairs.length; ++i) {
      if (!pairs[i]) continue;
      var equals = pairs[i].indexOf('=');
      var key = equals < 0 ? pairs[i] : pairs[i].substring(0, equals);
      var value = equals < 0 ? '' : pairs[i].substring(equals + 1);
      try {
        if (decodeURIComponent(key.replace(/\+/g, ' ')) === name) {
          return decodeURIComponent(value.replace(/\+/g, ' '));
        }
      } catch (e) {
        continue;
      }
    }
    return null;
  }

  // Each node of a node list (which has no forEach of its own in every browser).
  function each(nodes, action) {
    Array.prototype.forEach.call(nodes, action);
  }

  // Sends a DOM event of that name to the node, as the browser would.
  function fire(node, name) {
    var event;
    if (typeof window.Event === 'function') {
      event = new window.Event(name);
    } else {
      event = document.createEvent('HTMLEvents');
      event.initEvent(name, false, false);
    }
    node.dispatchEvent(event);
  }

  // Posts a form to the page's own origin, uncached; done(status, text) with the answer, or
  // done(0, '') when none came. keepalive lets the request outlive the page where the browser
  // can.
  function post(url, body, keepalive, done) {
    var finish = done || function () {};
    if (typeof window.fetch === 'function') {
      window.fetch(url, {
        method: 'POST',
        headers: {'Content-Type': 'application/x-www-form-urlencoded'},
        body: body,
        credentials: 'same-origin',
        cache: 'no-store',
        keepalive: !!keepalive
      }).then(function (response) {
        return response.text().then(function (text) { finish(response.status, text); });
      })['catch'](function () { finish(0, ''); });
      return;
    }
    var request = new XMLHttpRequest();
    request.open('POST', url, true);
    request.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
    request.setRequestHeader('Cache-Control', 'no-store');
    request.onreadystatechange = function () {
      if (request.readyState === 4) finish(request.status, request.responseText || '');
    };
    try {
      request.send(body);
    } catch (e) {
      finish(0, '');
    }
  }

  // The page's language: rc_lang when it is one the launcher passes, else English.
  function language() {
    var asked = queryValue('rc_lang');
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

  var currentLanguage = language();

  function lookup(key) {
    var texts = window.HalcyonStrings.texts;
    var own = texts[currentLanguage] || {};
    if (key in own) return own[key];
    if (currentLanguage === 'en_gb' && key in texts.en) return texts.en[key];
    if (missing.indexOf(currentLanguage + ':' + key) < 0) missing.push(currentLanguage + ':' + key);
    return key in texts.en ? texts.en[key] : key;
  }

  function text(key, values) {
    var value = lookup(key);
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
    var scope = root || document;
    each(scope.querySelectorAll('[data-t]'), function (node) {
      node.textContent = text(node.getAttribute('data-t'));
    });
    each(scope.querySelectorAll('[data-t-placeholder]'), function (node) {
      node.setAttribute('placeholder', text(node.getAttribute('data-t-placeholder')));
    });
    each(scope.querySelectorAll('[data-t-label]'), function (node) {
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
    var digits = Number(value).toFixed(1).replace('.', text('number.decimal'));
    return text('number.percent', {n: digits});
  }

  // The page stays unpainted until its script has put every text in place (the browser keeps
  // showing the page before it meanwhile).
  function ready() {
    document.documentElement.classList.add('ready');
  }

  function element(tag, className, content) {
    var node = document.createElement(tag);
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
      var handler = handlers[name];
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
    var auto = automatic();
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
    queryValue: queryValue,
    each: each,
    fire: fire,
    post: post
  };
})();
