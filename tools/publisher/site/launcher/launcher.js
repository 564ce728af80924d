// The launcher's start page: news, the game panel and the action bar, driven by the program's
// calls. The view follows what the program reports: signed out, checking, downloading,
// installing, ready to play, checking files.
(function () {
  'use strict';

  const B = window.HalcyonBridge;
  const byId = function (id) { return document.getElementById(id); };
  const AUTO_FLAG = 'halcyon.autoSignIn';
  const AUTO_CHARA_FLAG = 'halcyon.autoCharaCreation';

  const page = {
    view: 'loading',
    config: {},
    charaCreation: false,
    sessionId: '',
    expansionCheck: null,
    progressTitle: '',
    modalOpen: false
  };

  // ---------------------------------------------------------------- views

  const VIEWS = {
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
    if (title !== undefined) page.progressTitle = title;
    renderView();
  }

  function renderView() {
    const view = VIEWS[page.view];
    byId('state-text').textContent = B.text(view.state);
    byId('state-detail').textContent = view.detail ? B.text(view.detail) : '';
    const main = byId('main-button');
    main.textContent = B.text(view.button);
    main.disabled = !view.enabled;
    byId('stop').hidden = !view.stop;
    const busy = page.view === 'download' || page.view === 'install';
    byId('chara-creation').hidden = !(busy && page.charaCreation);
    byId('file-check').hidden = page.view !== 'ready';
    const title = byId('progress-title');
    if (page.view === 'ready') {
      title.textContent = B.text('state.readyText');
      setProgress(100);
      setStats('', '', '');
    } else if (page.view === 'home' || page.view === 'loading') {
      title.textContent = B.text(view.hint || view.state);
      setProgress(0);
      setStats('', '', '');
    } else {
      B.setProgramText(title, page.progressTitle || B.text(view.state));
    }
  }

  function setProgress(percent) {
    const value = Math.max(0, Math.min(100, Number(percent) || 0));
    byId('progress-fill').style.width = value + '%';
    byId('stat-percent').textContent =
        page.view === 'home' || page.view === 'loading' ? '' : value.toFixed(1) + ' %';
  }

  function setStats(size, speed, time) {
    B.setProgramText(byId('stat-size'), String(size || '').trim());
    B.setProgramText(byId('stat-speed'), String(speed || '').trim());
    B.setProgramText(byId('stat-time'), String(time || '').trim());
  }

  // ---------------------------------------------------------------- news and panel

  function renderNews() {
    const list = byId('news-list');
    list.textContent = '';
    const items = window.HalcyonStrings.news[B.language()] || window.HalcyonStrings.news.en;
    items.forEach(function (item) {
      const entry = B.element('li', 'news-item');
      entry.setAttribute('data-news', item.id);
      const head = B.element('div', 'news-head');
      head.appendChild(B.element('span', 'news-tag ' + item.tag, B.text('tag.' + item.tag)));
      head.appendChild(B.element('span', 'news-title', item.title));
      head.appendChild(B.element('span', 'news-date', item.date));
      entry.appendChild(head);
      entry.appendChild(B.element('p', 'news-summary', item.summary));
      const body = B.element('p', 'news-body', item.body);
      body.hidden = true;
      entry.appendChild(body);
      const more = B.element('a', 'news-more', B.text('news.readMore'));
      more.addEventListener('click', function () {
        body.hidden = !body.hidden;
        more.textContent = B.text(body.hidden ? 'news.readMore' : 'news.less');
      });
      entry.appendChild(more);
      list.appendChild(entry);
    });
  }

  function expansionName(number) {
    const key = 'expansion.' + number;
    const texts = window.HalcyonStrings.texts;
    return key in texts.en ? B.text(key) : B.text('expansion.other', {n: number});
  }

  function expansionNumbers(text) {
    return String(text || '').split(',').map(function (part) { return part.trim(); })
        .filter(function (part) { return /^[0-9]+$/.test(part); }).map(Number);
  }

  function renderPanel() {
    const installed = expansionNumbers(page.config.installedExVersions);
    byId('expansions').textContent = installed.length ?
        installed.map(expansionName).join(', ') : B.text('game.noExpansions');
    const version = page.config.ver ? B.text('footer.launcher') + ' ' + page.config.ver : '';
    byId('launcher-version').textContent =
        version + (Number(page.config.issteam) === 1 ? ' · ' + B.text('footer.steam') : '');
    renderExpansionNotice();
  }

  // An expansion lies on this computer that the account is not entitled to, and the player has
  // not asked to stop hearing about it.
  function renderExpansionNotice() {
    const check = page.expansionCheck;
    const notice = byId('ex-reg');
    if (!check) {
      notice.hidden = true;
      return;
    }
    const installed = expansionNumbers(page.config.installedExVersions);
    const highest = installed.length ? Math.max.apply(null, installed) : 0;
    const show = highest > Number(check.maxex) && highest > Number(check.exregskip);
    notice.hidden = !show;
    if (show) byId('ex-reg-text').textContent = B.text('exReg.text', {name: expansionName(highest)});
  }

  function refreshTexts() {
    B.applyTexts(document);
    renderNews();
    renderPanel();
    renderView();
  }

  // ---------------------------------------------------------------- dialogs

  function closeModal() {
    byId('modal').hidden = true;
    page.modalOpen = false;
    document.body.removeAttribute('data-modal');
  }

  // options: name, title, body (nodes), check (text key), buttons [{label, primary, needsCheck,
  // action}]
  function openModal(options) {
    byId('modal-title').textContent = options.title;
    const body = byId('modal-body');
    body.textContent = '';
    (options.body || []).forEach(function (node) { body.appendChild(node); });
    const checkRow = byId('modal-check-row');
    const check = byId('modal-check');
    check.checked = false;
    checkRow.hidden = !options.check;
    if (options.check) byId('modal-check-text').textContent = B.text(options.check);
    const buttons = byId('modal-buttons');
    buttons.textContent = '';
    const gated = [];
    (options.buttons || []).forEach(function (choice) {
      const button = B.element('button', 'button' + (choice.primary ? ' primary' : ' quiet'),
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
    page.modalOpen = true;
    document.body.setAttribute('data-modal', options.name);
  }

  function paragraphs(lines) {
    return lines.map(function (line) { return B.element('p', '', line); });
  }

  function scrollText(lines) {
    const box = B.element('div', 'scroll-text');
    paragraphs(lines).forEach(function (node) { box.appendChild(node); });
    return box;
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

  // The demo's pages tick the box and press the primary button by themselves.
  function acceptOnItsOwn() {
    if (!B.automatic()) return;
    B.later(function () {
      const check = byId('modal-check');
      if (!check.checked) {
        check.checked = true;
        check.onchange();
      }
      const accept = byId('modal-accept');
      if (accept && !accept.disabled) accept.click();
    });
  }

  function showTerms() {
    openModal({
      name: 'terms',
      title: B.text('terms.title'),
      body: [B.element('p', '', B.text('terms.intro')), scrollText(B.text('terms.body'))],
      check: 'terms.agree',
      buttons: [
        {label: B.text('button.decline'), action: function () { confirmExit(showTerms); }},
        {id: 'modal-accept', label: B.text('button.accept'), primary: true, needsCheck: true,
         action: function () {
           closeModal();
           rememberTermsAccepted();
           B.send('eulaOk');
           B.send('login,svcagr');
           setView('waiting');
         }}
      ]
    });
    acceptOnItsOwn();
  }

  // The publisher keeps the acceptance with the account, so the next sign-in skips the terms.
  // The launcher may load another page as soon as it hears of the acceptance; keepalive lets
  // the request outlive this one, which would otherwise cancel it.
  function rememberTermsAccepted() {
    if (!page.sessionId) return;
    fetch('api/terms', {
      method: 'POST',
      headers: {'Content-Type': 'application/x-www-form-urlencoded'},
      body: 'sid=' + encodeURIComponent(page.sessionId),
      keepalive: true
    }).catch(function () {});
  }

  function showExpansionAgreement(numbers) {
    const list = B.element('ul', 'item-list');
    numbers.forEach(function (number) { list.appendChild(B.element('li', '', expansionName(number))); });
    openModal({
      name: 'expansions',
      title: B.text('exAgree.title'),
      body: [B.element('p', '', B.text('exAgree.intro')), list, scrollText(B.text('exAgree.body'))],
      check: 'exAgree.agree',
      buttons: [
        {label: B.text('button.decline'),
         action: function () { confirmExit(function () { showExpansionAgreement(numbers); }); }},
        {id: 'modal-accept', label: B.text('button.accept'), primary: true, needsCheck: true,
         action: function () {
           closeModal();
           B.send('eulaExOk,' + numbers.join(','));
           setView('waiting');
         }}
      ]
    });
    acceptOnItsOwn();
  }

  function showWarning() {
    openModal({
      name: 'warning',
      title: B.text('warn.title'),
      body: [B.element('p', '', B.text('warn.text'))],
      buttons: [
        {label: B.text('button.manageAccount'), action: openAccountPage},
        {label: B.text('button.ok'), primary: true, action: function () {
          closeModal();
          B.send('dialogEnd,1');
          B.send('warnend');
          setView('waiting');
        }}
      ]
    });
  }

  function showReminder(fromProgram) {
    openModal({
      name: 'reminder',
      title: B.text('reminder.title'),
      body: [scrollText(B.text('terms.body'))],
      buttons: [{label: B.text('button.close'), primary: true, action: function () {
        closeModal();
        if (fromProgram) B.send('rmdend');
      }}]
    });
  }

  function showFileCheckResult(result) {
    const body = [];
    const code = Number(result.result);
    const key = code === 0 ? 'fileCheck.ok' : code === 1 ? 'fileCheck.stopped' : 'fileCheck.damaged';
    body.push(B.element('p', '', B.text(key)));
    const errors = Array.isArray(result.errlist) ? result.errlist : [];
    if (code === 2 && errors.length) {
      const reason = B.element('p');
      B.setProgramText(reason, errors[0]);
      body.push(reason);
      if (errors.length > 1) {
        const file = B.element('p', 'error-file');
        file.textContent = B.text('fileCheck.file') + ': ' + errors[1];
        body.push(file);
      }
    }
    openModal({
      name: 'filecheck-result',
      title: B.text('state.fileCheck'),
      body: body,
      buttons: [{label: B.text('button.ok'), primary: true, action: function () {
        closeModal();
        B.send('flieCheckEnd');
      }}]
    });
  }

  function checkbox(textKey, checked, disabled, onChange) {
    const row = B.element('label', 'setting');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = checked;
    box.disabled = disabled;
    box.addEventListener('change', function () { onChange(box.checked); });
    row.appendChild(box);
    row.appendChild(B.element('span', '', B.text(textKey)));
    return row;
  }

  function showSettings() {
    const config = page.config;
    const available = String(config.dx11available) === '1';
    const body = [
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
    const reset = B.element('div', 'tool');
    const resetText = B.element('div');
    resetText.appendChild(B.element('strong', '', B.text('settings.reset')));
    const resetNote = B.element('p', '', B.text('settings.resetText'));
    resetText.appendChild(resetNote);
    const resetButton = B.element('button', 'button', B.text('settings.reset'));
    resetButton.type = 'button';
    resetButton.addEventListener('click', function () {
      B.send('configReset');
      resetNote.textContent = B.text('settings.resetDone');
      resetButton.disabled = true;
    });
    reset.appendChild(resetText);
    reset.appendChild(resetButton);
    body.push(reset);
    const buttons = [];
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
    const row = B.element('div', 'tool');
    const text = B.element('div');
    text.appendChild(B.element('strong', '', B.text(titleKey)));
    text.appendChild(B.element('p', '', B.text(textKey)));
    const button = B.element('button', 'button', B.text(titleKey));
    button.type = 'button';
    button.addEventListener('click', function () { B.send(command); });
    row.appendChild(text);
    row.appendChild(button);
    return row;
  }

  function showTools() {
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
    const site = B.site();
    if (site.accountPage) B.send('link,' + site.accountPage);
  }

  function signIn() {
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
    const language = byId('language').value;
    const region = Number(byId('region').value);
    B.send('config,lang,' + language + ',region,' + region);
    page.config.lang = language;
    page.config.region = region;
    B.setLanguage(B.languageFor(['ja', 'en', 'de', 'fr'].indexOf(language), region));
    refreshTexts();
  }

  function wireControls() {
    byId('main-button').addEventListener('click', function () {
      if (page.view === 'home') signIn();
      else if (page.view === 'ready') play();
    });
    byId('stop').addEventListener('click', function () {
      const view = VIEWS[page.view];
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
      else showReminder(false);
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
    page.charaCreation = String(config.characreation) === '1';
    renderPanel();
    renderView();
  });

  B.on('fromAppResumeInfo', function (info) {
    const title = info.version;
    switch (Number(info.state)) {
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
    setView('checking', check.versionChecking);
    renderExpansionNotice();
  });

  B.on('fromAppServiceAgreement', function (agreement) {
    page.sessionId = String(agreement.zul_sessid || page.sessionId);
    showTerms();
  });

  B.on('fromAppWarn', showWarning);

  B.on('fromAppExAgree', function (agreement) {
    showExpansionAgreement(expansionNumbers(agreement.notAgreedExEulas));
  });

  B.on('fromAppStartDownload', function (download) {
    setView('download', download.version);
    setProgress(0);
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
    if (page.view !== 'download') setView('download');
    page.progressTitle = progress.version;
    B.setProgramText(byId('progress-title'), progress.version);
    setProgress(progress.progress);
    setStats(progress.downloadsize, progress.speed, progress.remaintime);
  });

  B.on('fromAppStartInstall', function (install) {
    setView('install', install.version);
    setProgress(0);
    setStats('', '', '');
  });

  B.on('fromAppInstallProgress', function (progress) {
    if (page.view !== 'install') setView('install');
    page.progressTitle = progress.version;
    B.setProgramText(byId('progress-title'), progress.version);
    setProgress(progress.progress);
    setStats('', progress.speed, progress.remaintime);
  });

  B.on('fromAppWaitPlay', function (wait) {
    setView('ready');
    if (Number(wait.forceFocus) === 1) byId('main-button').focus();
    if (!B.automatic()) return;
    if (Number(wait.forceFocus) === 1) B.later(play);
    else playWhenShownAgain();
  });

  B.on('fromAppStartFileCheck', function () {
    setView('filecheck', B.text('state.fileCheck'));
    setProgress(0);
    setStats('', '', '');
  });

  B.on('fromAppFileCheckProgress', function (progress) {
    setProgress(progress.progress);
    setStats('', '', progress.remaintime);
  });

  B.on('fromAppFinishedFileCheck', function (result) {
    setView('ready');
    showFileCheckResult(result);
  });

  B.on('fromAppSvcRmd', function () { showReminder(true); });

  // ---------------------------------------------------------------- start

  refreshTexts();
  wireControls();
  byId('language').value = B.settingLanguage(B.language());
  byId('region').value = B.language() === 'ja' ? '1' : B.language() === 'en' ? '2' : '3';
  byId('auto-badge').hidden = !B.automatic();
  if (!B.hasLauncher()) {
    byId('not-launcher').hidden = false;
    setView('home');
    return;
  }
  setView('loading');
  B.send('permissionFromApp,1');
  B.send('requestConfig');
  B.send('requestResumeInfo');
})();
