// The launcher's start page: news, the game panel and the action bar, driven by the program's
// calls. The view follows what the program reports: signed out, checking, downloading,
// installing, ready to play, checking files.
(function () {
  'use strict';

  var B = window.HalcyonBridge;
  var byId = function (id) { return document.getElementById(id); };
  var AUTO_FLAG = 'halcyon.autoSignIn';
  var AUTO_CHARA_FLAG = 'halcyon.autoCharaCreation';
  var pickers = ['language', 'region'].map(function (id) {
    return window.HalcyonPicker.attach(byId(id));
  });

  var page = {
    view: 'loading',
    config: {},
    charaCreation: false,
    sessionId: '',
    expansionCheck: null,
    // The program's title of what runs now; a title it sent in the language before a switch of
    // the page's language is not shown again (the program's next texts are in the new one).
    progressTitle: '',
    staleTitle: null,
    // The bar's share of the whole update: it never goes back within one update, also across a
    // reload of the page, whatever share a stage starts from.
    figure: 0,
    // The last file check's result, beside the play panel until the player dismisses it.
    fileCheck: null
  };

  var FIGURE_KEY = 'halcyon.updateFigure';
  // The expansions whose licence the player declined at this sign-in: the launcher holds their
  // updates back, so they are not installed as far as the player is concerned.
  var DECLINED_KEY = 'halcyon.declinedLicences';

  function declinedExpansions() {
    return expansionNumbers(window.sessionStorage.getItem(DECLINED_KEY));
  }

  // ---------------------------------------------------------------- views

  var VIEWS = {
    loading: {state: 'state.preparing', button: 'button.play'},
    home: {state: 'state.signedOut', detail: 'home.text', hint: 'home.hint', button: 'button.signIn',
           enabled: true},
    checking: {state: 'state.checking', button: 'button.play'},
    waiting: {state: 'state.preparing', button: 'button.play'},
    download: {state: 'state.downloading', button: 'button.play', stop: 'stopDownload'},
    install: {state: 'state.installing', button: 'button.play', stop: 'stopInstall'},
    ready: {state: 'state.ready', detail: 'state.readyText', button: 'button.play', enabled: true},
    filecheck: {state: 'state.fileCheck', button: 'button.play', stop: 'stopFileCheck'},
    starting: {state: 'state.busy', button: 'button.play'}
  };

  function setView(view, title) {
    page.view = view;
    document.body.setAttribute('data-view', view);
    if (title !== undefined) takeTitle(title);
    renderView();
  }

  // A title from the program; false when it is one it sent before the page's language changed.
  function takeTitle(title) {
    var text = String(title === undefined || title === null ? '' : title);
    if (page.staleTitle !== null && text === page.staleTitle) return false;
    page.staleTitle = null;
    page.progressTitle = text;
    return true;
  }

  function damagedFileShown() {
    return page.view === 'ready' && page.fileCheck !== null && page.fileCheck.result === 2;
  }

  function renderView() {
    var view = VIEWS[page.view];
    var damaged = damagedFileShown();
    if (damaged) document.body.setAttribute('data-damaged', '');
    else document.body.removeAttribute('data-damaged');
    byId('state-text').textContent = B.text(damaged ? 'fileCheck.damagedState' : view.state);
    byId('state-detail').textContent = view.detail && !damaged ? viewText(view.detail) : '';
    var main = byId('main-button');
    main.textContent = B.text(view.button);
    main.disabled = !view.enabled;
    byId('stop').hidden = !view.stop;
    var busy = page.view === 'download' || page.view === 'install';
    byId('chara-creation').hidden = !(busy && page.charaCreation);
    byId('file-check').hidden = page.view !== 'ready';
    var title = byId('progress-title');
    if (page.view === 'ready') {
      title.textContent = damaged ? B.text('fileCheck.damagedState') : viewText('state.readyText');
      setStats('', '', '');
    } else if (page.view === 'home' || page.view === 'loading') {
      title.textContent = B.text(view.hint || view.state);
      setStats('', '', '');
    } else {
      B.setProgramText(title, page.progressTitle || B.text(view.state));
    }
    renderFigure();
    renderFileCheckResult();
  }

  // The game is up to date only when no expansion waits for its licence.
  function viewText(key) {
    var held = declinedExpansions();
    if (key !== 'state.readyText' || !held.length) return B.text(key);
    return B.text('state.readyHeld', {names: held.map(expansionName).join(', ')});
  }

  // A share the program reports during an update: the bar only moves forward.
  function raiseFigure(percent) {
    var value = Math.max(0, Math.min(100, Number(percent) || 0));
    if (value > page.figure) page.figure = value;
    window.sessionStorage.setItem(FIGURE_KEY, String(page.figure));
    renderFigure();
  }

  // A new update or file check starts the bar again; the end of one fills it.
  function resetFigure(value) {
    page.figure = value;
    window.sessionStorage.removeItem(FIGURE_KEY);
    renderFigure();
  }

  function renderFigure() {
    var value = page.view === 'ready' ? 100 : page.figure;
    byId('progress-fill').style.width = value + '%';
    byId('stat-percent').textContent =
        page.view === 'home' || page.view === 'loading' ? '' : B.percent(value);
  }

  function setStats(size, speed, time) {
    B.setProgramText(byId('stat-size'), String(size || '').trim());
    B.setProgramText(byId('stat-speed'), String(speed || '').trim());
    B.setProgramText(byId('stat-time'), String(time || '').trim());
  }

  // ---------------------------------------------------------------- news and panel

  function renderNews() {
    var list = byId('news-list');
    list.textContent = '';
    var items = window.HalcyonStrings.news[B.language()] || window.HalcyonStrings.news.en;
    items.forEach(function (item) {
      var entry = B.element('li', 'news-item');
      entry.setAttribute('data-news', item.id);
      var head = B.element('div', 'news-head');
      head.appendChild(B.element('span', 'news-tag ' + item.tag, B.text('tag.' + item.tag)));
      head.appendChild(B.element('span', 'news-title', item.title));
      head.appendChild(B.element('span', 'news-date', item.date));
      entry.appendChild(head);
      entry.appendChild(B.element('p', 'news-summary', item.summary));
      var body = B.element('p', 'news-body', item.body);
      body.hidden = true;
      entry.appendChild(body);
      var more = B.element('a', 'news-more', B.text('news.readMore'));
      more.addEventListener('click', function () {
        body.hidden = !body.hidden;
        more.textContent = B.text(body.hidden ? 'news.readMore' : 'news.less');
      });
      entry.appendChild(more);
      list.appendChild(entry);
    });
  }

  function expansionName(number) {
    var key = 'expansion.' + number;
    var texts = window.HalcyonStrings.texts;
    return key in texts.en ? B.text(key) : B.text('expansion.other', {n: number});
  }

  function expansionNumbers(text) {
    return String(text || '').split(',').map(function (part) { return part.trim(); })
        .filter(function (part) { return /^[0-9]+$/.test(part); }).map(Number);
  }

  function renderPanel() {
    var held = declinedExpansions();
    var shown = expansionNumbers(page.config.installedExVersions).filter(function (number) {
      return held.indexOf(number) < 0;
    }).map(expansionName).concat(held.map(function (number) {
      return B.text('game.awaitsLicence', {name: expansionName(number)});
    }));
    byId('expansions').textContent = shown.length ? shown.join(', ') : B.text('game.noExpansions');
    var version = page.config.ver ? B.text('footer.launcher') + ' ' + page.config.ver : '';
    byId('launcher-version').textContent =
        version + (Number(page.config.issteam) === 1 ? ' · ' + B.text('footer.steam') : '');
    renderExpansionNotice();
  }

  // An expansion lies on this computer that the account is not entitled to, and the player has
  // not asked to stop hearing about it.
  function renderExpansionNotice() {
    var check = page.expansionCheck;
    var notice = byId('ex-reg');
    if (!check) {
      notice.hidden = true;
      return;
    }
    var installed = expansionNumbers(page.config.installedExVersions);
    var highest = installed.length ? Math.max.apply(null, installed) : 0;
    var show = highest > Number(check.maxex) && highest > Number(check.exregskip);
    notice.hidden = !show;
    if (show) byId('ex-reg-text').textContent = B.text('exReg.text', {name: expansionName(highest)});
  }

  // The file check's result as the page's own message: what was found, the file and the code.
  function renderFileCheckResult() {
    var box = byId('file-check-result');
    var result = page.fileCheck;
    box.hidden = result === null || page.view !== 'ready';
    if (box.hidden) return;
    box.className = 'notice result-panel' + (result.result === 2 ? ' error' : '');
    byId('file-check-result-title').textContent = B.text('fileCheck.title');
    var key = result.result === 0 ? 'fileCheck.ok' :
        result.result === 1 ? 'fileCheck.stopped' : 'fileCheck.damaged';
    byId('file-check-result-text').textContent = B.text(key);
    var file = byId('file-check-result-file');
    file.hidden = !result.file;
    file.textContent = result.file ? B.text('fileCheck.file') + ': ' + result.file : '';
    var code = byId('file-check-result-code');
    code.hidden = !result.code;
    code.textContent = result.code ? B.text('fileCheck.code') + ': ' + result.code : '';
  }

  function refreshTexts() {
    B.applyTexts(document);
    pickers.forEach(function (picker) { picker.refresh(); });
    renderNews();
    renderPanel();
    renderView();
  }

  // ---------------------------------------------------------------- dialogs

  function closeModal() {
    byId('modal').hidden = true;
    document.body.removeAttribute('data-modal');
    document.body.removeAttribute('data-expansion');
  }

  // options: name, title, step (a line above the body), body (nodes), check (text), buttons
  // [{id, label, primary, needsCheck, action}]
  function openModal(options) {
    byId('modal-title').textContent = options.title;
    var step = byId('modal-step');
    step.hidden = !options.step;
    step.textContent = options.step || '';
    var body = byId('modal-body');
    body.textContent = '';
    (options.body || []).forEach(function (node) { body.appendChild(node); });
    var checkRow = byId('modal-check-row');
    var check = byId('modal-check');
    check.checked = false;
    checkRow.hidden = !options.check;
    byId('modal-check-text').textContent = options.check || '';
    var buttons = byId('modal-buttons');
    buttons.textContent = '';
    var gated = [];
    (options.buttons || []).forEach(function (choice) {
      var button = B.element('button', 'button' + (choice.primary ? ' primary' : ' quiet'),
                               choice.label);
      button.type = 'button';
      if (choice.id) button.id = choice.id;
      if (choice.needsCheck) {
        button.disabled = true;
        gated.push(button);
      }
      button.addEventListener('click', choice.action);
      buttons.appendChild(button);
    });
    check.onchange = function () {
      gated.forEach(function (button) { button.disabled = !check.checked; });
    };
    byId('modal').hidden = false;
    document.body.setAttribute('data-modal', options.name);
  }

  function paragraphs(lines) {
    return lines.map(function (line) { return B.element('p', '', line); });
  }

  function scrollText(lines) {
    var box = B.element('div', 'scroll-text');
    paragraphs(lines).forEach(function (node) { box.appendChild(node); });
    return box;
  }

  // What the program asks the player (the terms, each expansion's licence, the warning, the
  // reminder) is shown one at a time, in the order asked, and none is dropped for another. The
  // answers go to the program together once nothing is left to ask: some answers make it load
  // the page again, which would lose what was still waiting.
  var asked = {current: null, waiting: [], answers: [], after: []};

  function ask(dialog) {
    if (asked.current !== null) {
      asked.waiting.push(dialog);
      return;
    }
    asked.current = dialog;
    dialog();
  }

  function answered(commands, after) {
    closeModal();
    Array.prototype.push.apply(asked.answers, commands);
    if (after) asked.after.push(after);
    asked.current = asked.waiting.shift() || null;
    if (asked.current !== null) {
      asked.current();
      return;
    }
    asked.answers.splice(0).forEach(function (command) { B.send(command); });
    asked.after.splice(0).forEach(function (action) { action(); });
  }

  function waitForTheProgram() {
    setView('waiting');
  }

  // The demo's pages answer by themselves, after the pause, the dialog that is still open.
  function answerOnItsOwn(name, decline) {
    if (!B.automatic()) return;
    B.later(function () {
      if (document.body.getAttribute('data-modal') !== name) return;
      if (decline) {
        byId('modal-decline').click();
        B.later(function () { byId('modal-confirm-decline').click(); });
        return;
      }
      var check = byId('modal-check');
      if (!check.checked) {
        check.checked = true;
        check.onchange();
      }
      var accept = byId('modal-accept');
      if (accept && !accept.disabled) accept.click();
    });
  }

  function confirmExit(back) {
    openModal({
      name: 'decline',
      title: B.text('terms.declineTitle'),
      body: [B.element('p', '', B.text('terms.declineText'))],
      buttons: [
        {label: B.text('button.cancel'), action: back},
        {label: B.text('button.decline'), primary: true, action: function () {
          closeModal();
          B.send('requestExit');
        }}
      ]
    });
  }

  function showTerms() {
    openModal({
      name: 'terms',
      title: B.text('terms.title'),
      body: [B.element('p', '', B.text('terms.intro')), scrollText(B.text('terms.body'))],
      check: B.text('terms.agree'),
      buttons: [
        {label: B.text('button.decline'), action: function () { confirmExit(showTerms); }},
        {id: 'modal-accept', label: B.text('button.accept'), primary: true, needsCheck: true,
         action: function () {
           rememberTermsAccepted();
           answered(['eulaOk', 'login,svcagr'], waitForTheProgram);
         }}
      ]
    });
    answerOnItsOwn('terms', false);
  }

  // The publisher keeps the acceptance with the account, so the next sign-in skips the terms.
  // The launcher may load another page as soon as it hears of the acceptance; keepalive lets
  // the request outlive this one, which would otherwise cancel it.
  function rememberTermsAccepted() {
    if (!page.sessionId) return;
    B.post('api/terms', 'sid=' + encodeURIComponent(page.sessionId), true, null);
  }

  // One licence per expansion. The program hears the numbers the player accepted once every
  // licence it listed is answered; a declined expansion's number is left out, so the launcher
  // neither downloads nor installs its update and asks again at the next sign-in.
  function askExpansionLicences(numbers) {
    var accepted = [];
    var finish = function () {
      window.sessionStorage.setItem(DECLINED_KEY, numbers.filter(function (number) {
        return accepted.indexOf(number) < 0;
      }).join(','));
      answered([accepted.length ? 'eulaExOk,' + accepted.join(',') : 'eulaExOk'],
               waitForTheProgram);
    };
    if (!numbers.length) {
      ask(finish);
      return;
    }
    numbers.forEach(function (number, index) {
      var last = index === numbers.length - 1;
      var done = function (accept) {
        if (accept) accepted.push(number);
        if (last) finish();
        else answered([]);
      };
      var show = function () { showLicence(number, index, numbers.length, done); };
      ask(show);
    });
  }

  function showLicence(number, index, count, done) {
    var name = expansionName(number);
    openModal({
      name: 'licence',
      title: B.text('exAgree.title'),
      step: count > 1 ? B.text('exAgree.step', {n: index + 1, count: count}) : '',
      body: [B.element('h3', 'licence-name', name),
             B.element('p', '', B.text('exAgree.intro', {name: name})),
             scrollText(B.text('exAgree.body'))],
      check: B.text('exAgree.agree', {name: name}),
      buttons: [
        {id: 'modal-decline', label: B.text('button.decline'), action: function () {
          confirmLicenceDecline(number, function () { showLicence(number, index, count, done); },
                                function () { done(false); });
        }},
        {id: 'modal-accept', label: B.text('button.accept'), primary: true, needsCheck: true,
         action: function () { done(true); }}
      ]
    });
    document.body.setAttribute('data-expansion', String(number));
    var auto = B.automatic();
    answerOnItsOwn('licence', auto && auto.licence === 'decline');
  }

  function confirmLicenceDecline(number, back, decline) {
    openModal({
      name: 'licence-decline',
      title: B.text('exAgree.declineTitle'),
      body: [B.element('p', '', B.text('exAgree.declineText', {name: expansionName(number)}))],
      buttons: [
        {id: 'modal-back', label: B.text('button.back'), action: back},
        {id: 'modal-confirm-decline', label: B.text('button.decline'), primary: true,
         action: decline}
      ]
    });
    document.body.setAttribute('data-expansion', String(number));
  }

  function showWarning() {
    openModal({
      name: 'warning',
      title: B.text('warn.title'),
      body: [B.element('p', '', B.text('warn.text'))],
      buttons: [
        {label: B.text('button.manageAccount'), action: openAccountPage},
        {label: B.text('button.ok'), primary: true, action: function () {
          answered(['dialogEnd,1', 'warnend'], waitForTheProgram);
        }}
      ]
    });
  }

  function showReminder(close) {
    openModal({
      name: 'reminder',
      title: B.text('reminder.title'),
      body: [scrollText(B.text('terms.body'))],
      buttons: [{label: B.text('button.close'), primary: true, action: close}]
    });
  }

  function showFileCheckResult(result) {
    var code = Number(result.result);
    var errors = Array.isArray(result.errlist) ? result.errlist : [];
    // The launcher's own text of the failure is empty in most languages; its code comes apart.
    var failure = /^[0-9]+$/.test(String(result.code)) ? String(result.code) : '';
    page.fileCheck = {
      result: code === 0 || code === 1 ? code : 2,
      file: code === 2 && errors.length > 1 ? String(errors[1]) : '',
      code: code === 2 ? failure : ''
    };
    setView('ready');
  }

  function checkbox(textKey, checked, disabled, onChange) {
    var row = B.element('label', 'setting');
    var box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = checked;
    box.disabled = disabled;
    box.addEventListener('change', function () { onChange(box.checked); });
    row.appendChild(box);
    row.appendChild(B.element('span', '', B.text(textKey)));
    return row;
  }

  function showSettings() {
    if (asked.current !== null) return;
    var config = page.config;
    var available = String(config.dx11available) === '1';
    var body = [
      checkbox('settings.dx11', String(config.dx11enabled) === '1', !available, function (on) {
        config.dx11enabled = on ? '1' : '0';
        B.send('config,dx11enabled,' + (on ? 1 : 0));
      })
    ];
    if (!available) body.push(B.element('p', 'setting-note', B.text('settings.dx11Unavailable')));
    body.push(checkbox('settings.skipConfirm',
                       String(config.skip_confirm_expansion_install_dialog) === '1', false,
                       function (on) {
                         config.skip_confirm_expansion_install_dialog = on ? '1' : '0';
                         B.send('config,skip_confirm_expansion_install_dialog_id,' + (on ? 1 : 0));
                       }));
    var reset = B.element('div', 'tool');
    var resetText = B.element('div');
    resetText.appendChild(B.element('strong', '', B.text('settings.reset')));
    var resetNote = B.element('p', '', B.text('settings.resetText'));
    resetText.appendChild(resetNote);
    var resetButton = B.element('button', 'button', B.text('settings.reset'));
    resetButton.type = 'button';
    resetButton.addEventListener('click', function () {
      B.send('configReset');
      resetNote.textContent = B.text('settings.resetDone');
      resetButton.disabled = true;
    });
    reset.appendChild(resetText);
    reset.appendChild(resetButton);
    body.push(reset);
    var buttons = [];
    if (page.view === 'ready') {
      buttons.push({label: B.text('settings.signOut'), action: function () {
        closeModal();
        B.send('restartup');
      }});
    }
    buttons.push({label: B.text('button.close'), primary: true, action: closeModal});
    openModal({name: 'settings', title: B.text('settings.title'), body: body, buttons: buttons});
  }

  function tool(titleKey, textKey, command) {
    var row = B.element('div', 'tool');
    var text = B.element('div');
    text.appendChild(B.element('strong', '', B.text(titleKey)));
    text.appendChild(B.element('p', '', B.text(textKey)));
    var button = B.element('button', 'button', B.text(titleKey));
    button.type = 'button';
    button.addEventListener('click', function () { B.send(command); });
    row.appendChild(text);
    row.appendChild(button);
    return row;
  }

  function showTools() {
    if (asked.current !== null) return;
    openModal({
      name: 'tools',
      title: B.text('tools.title'),
      body: [tool('tools.systemInfo', 'tools.systemInfoText', 'systemInfo'),
             tool('tools.configBackup', 'tools.configBackupText', 'configTransport')],
      buttons: [{label: B.text('button.close'), primary: true, action: closeModal}]
    });
  }

  // ---------------------------------------------------------------- actions

  function openAccountPage() {
    var site = B.site();
    if (site.accountPage) B.send('link,' + site.accountPage);
  }

  function signIn() {
    // Each sign-in asks the licences still open afresh.
    window.sessionStorage.removeItem(DECLINED_KEY);
    if (!B.hasLauncher()) {
      if (B.site().loginPage) window.location.href = loginAddress(B.site().loginPage);
      return;
    }
    setView('waiting');
    B.send('requestLoginUrl');
  }

  function play() {
    setView('starting');
    B.send('startPlay');
  }

  // Acting alone, the page presses Play as a player would. Without focus asked, a
  // character-creation client runs and the launcher is hidden: Play waits until it shows again.
  function playWhenShownAgain() {
    document.addEventListener('visibilitychange', function shown() {
      if (document.hidden) return;
      document.removeEventListener('visibilitychange', shown);
      B.later(play);
    });
  }

  function loginAddress(url) {
    return url + (url.indexOf('?') < 0 ? '?' : '&') + 'rc_lang=' + encodeURIComponent(B.language());
  }

  function changeLanguage() {
    var language = byId('language').value;
    var region = Number(byId('region').value);
    var before = B.settingLanguage(B.language());
    B.send('config,lang,' + language + ',region,' + region);
    page.config.lang = language;
    page.config.region = region;
    B.setLanguage(B.languageFor(['ja', 'en', 'de', 'fr'].indexOf(language), region));
    // The program's texts of the running stage are in the old language: the page's own say what
    // runs until the program sends texts in the new one.
    if (B.settingLanguage(B.language()) !== before && page.progressTitle) {
      page.staleTitle = page.progressTitle;
      page.progressTitle = '';
      setStats('', '', '');
    }
    refreshTexts();
  }

  function wireControls() {
    byId('main-button').addEventListener('click', function () {
      if (page.view === 'home') signIn();
      else if (page.view === 'ready') play();
    });
    byId('stop').addEventListener('click', function () {
      var view = VIEWS[page.view];
      if (view.stop) B.send(view.stop);
    });
    byId('file-check').addEventListener('click', function () {
      B.send('fileCheckStart');
      B.send('fileCheck');
    });
    byId('chara-creation').addEventListener('click', function () { B.send('startCharaCreation'); });
    byId('open-settings').addEventListener('click', showSettings);
    byId('open-tools').addEventListener('click', showTools);
    byId('language').addEventListener('change', changeLanguage);
    byId('region').addEventListener('change', changeLanguage);
    byId('show-terms').addEventListener('click', function () {
      // The program's reminder returns to the start page, so it is asked for only there.
      if (page.view === 'home' && B.hasLauncher()) B.send('svcrmd');
      else if (asked.current === null) showReminder(closeModal);
    });
    byId('file-check-result-dismiss').addEventListener('click', function () {
      page.fileCheck = null;
      renderView();
      B.send('flieCheckEnd');
    });
    byId('show-account').addEventListener('click', openAccountPage);
    byId('ex-reg-register').addEventListener('click', function () {
      openAccountPage();
      byId('ex-reg-registered').hidden = false;
    });
    byId('ex-reg-registered').addEventListener('click', function () { B.send('login,addex'); });
    byId('ex-reg-later').addEventListener('click', function () { byId('ex-reg').hidden = true; });
    byId('ex-reg-never').addEventListener('click', function () { B.send('login,exregskip'); });
  }

  // ---------------------------------------------------------------- the program's calls

  B.on('fromAppConfig', function (config) {
    page.config = config;
    if (['ja', 'en', 'de', 'fr'].indexOf(config.lang) >= 0) byId('language').value = config.lang;
    if ([1, 2, 3].indexOf(Number(config.region)) >= 0) byId('region').value = String(config.region);
    pickers.forEach(function (picker) { picker.refresh(); });
    page.charaCreation = String(config.characreation) === '1';
    renderPanel();
    renderView();
  });

  B.on('fromAppResumeInfo', function (info) {
    var title = info.version;
    var state = Number(info.state);
    if (state === 1 || state === 2) {
      // The same update goes on in a page loaded again: its bar goes on from where it was.
      var kept = Number(window.sessionStorage.getItem(FIGURE_KEY));
      if (kept > page.figure) page.figure = Math.min(100, kept);
    } else if (state !== 6) {
      resetFigure(state === 3 ? 100 : 0);
    }
    switch (state) {
      case 1: setView('download', title); break;
      case 2: setView('install', title); break;
      case 3: setView('ready'); break;
      case 4: setView('checking', title); break;
      case 6: setView('waiting'); break;
      default:
        setView('home');
        if (B.automatic() && !window.sessionStorage.getItem(AUTO_FLAG)) {
          // Marked only when it happens: a page replaced before its pause ends signs in next time.
          B.later(function () {
            if (window.sessionStorage.getItem(AUTO_FLAG)) return;
            window.sessionStorage.setItem(AUTO_FLAG, '1');
            signIn();
          });
        }
    }
  });

  B.on('fromAppLoginUrl', function (url) {
    if (typeof url === 'string' && url.indexOf('https://') === 0) {
      window.location.href = loginAddress(url);
    }
  });

  B.on('fromAppStartVersionCheck', function (check) {
    page.sessionId = String(check.zul_sessid || '');
    page.expansionCheck = check;
    if (Number(check.characreation) === 1) page.charaCreation = true;
    resetFigure(0);
    setView('checking', check.versionChecking);
    renderExpansionNotice();
  });

  B.on('fromAppServiceAgreement', function (agreement) {
    page.sessionId = String(agreement.zul_sessid || page.sessionId);
    ask(showTerms);
  });

  B.on('fromAppWarn', function () { ask(showWarning); });

  B.on('fromAppExAgree', function (agreement) {
    askExpansionLicences(expansionNumbers(agreement.notAgreedExEulas));
  });

  B.on('fromAppStartDownload', function (download) {
    setView('download', download.version);
    setStats('', '', '');
    // Acting alone, a starter account creates its character while the game downloads, once.
    if (B.automatic() && page.charaCreation && !window.sessionStorage.getItem(AUTO_CHARA_FLAG)) {
      B.later(function () {
        if (window.sessionStorage.getItem(AUTO_CHARA_FLAG)) return;
        window.sessionStorage.setItem(AUTO_CHARA_FLAG, '1');
        B.send('startCharaCreation');
      });
    }
  });

  B.on('fromAppDownloadProgress', function (progress) {
    var current = takeTitle(progress.version);
    if (page.view !== 'download') setView('download');
    if (current) setStats(progress.downloadsize, progress.speed, progress.remaintime);
    raiseFigure(progress.progress);
    renderView();
  });

  B.on('fromAppStartInstall', function (install) {
    setView('install', install.version);
    setStats('', '', '');
  });

  B.on('fromAppInstallProgress', function (progress) {
    var current = takeTitle(progress.version);
    if (page.view !== 'install') setView('install');
    if (current) setStats('', progress.speed, progress.remaintime);
    raiseFigure(progress.progress);
    renderView();
  });

  B.on('fromAppWaitPlay', function (wait) {
    resetFigure(100);
    setView('ready');
    if (Number(wait.forceFocus) === 1) byId('main-button').focus();
    if (!B.automatic()) return;
    if (Number(wait.forceFocus) === 1) B.later(play);
    else playWhenShownAgain();
  });

  B.on('fromAppStartFileCheck', function () {
    page.fileCheck = null;
    resetFigure(0);
    setView('filecheck', '');
    setStats('', '', '');
  });

  B.on('fromAppFileCheckProgress', function (progress) {
    raiseFigure(progress.progress);
    setStats('', '', progress.remaintime);
  });

  B.on('fromAppFinishedFileCheck', showFileCheckResult);

  B.on('fromAppSvcRmd', function () {
    ask(function () { showReminder(function () { answered(['rmdend']); }); });
  });

  // ---------------------------------------------------------------- start

  byId('language').value = B.settingLanguage(B.language());
  byId('region').value = B.language() === 'ja' ? '1' : B.language() === 'en' ? '2' : '3';
  refreshTexts();
  wireControls();
  byId('auto-badge').hidden = !B.automatic();
  if (!B.hasLauncher()) {
    byId('not-launcher').hidden = false;
    setView('home');
    B.ready();
    return;
  }
  setView('loading');
  B.ready();
  B.send('permissionFromApp,1');
  B.send('requestConfig');
  B.send('requestResumeInfo');
})();
