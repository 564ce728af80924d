// The login page: the HALCYON ID and password go to the publisher's sign-in service over this
// page's own https origin; a signed-in account is handed to the launcher as a 'login' command.
// The password is never kept, logged or handed to the launcher.
(function () {
  'use strict';

  var B = window.HalcyonBridge;
  var byId = function (id) { return document.getElementById(id); };
  var SESSION_ID = /^[A-Za-z0-9_-]{1,255}$/;
  var KEY_ROWS = ['1234567890', 'qwertyuiop', 'asdfghjkl-', 'zxcvbnm_.@'];

  var busy = false;
  var shifted = false;
  var keyboardShown = false;
  var lastField = null;

  function showError(key) {
    var error = byId('login-error');
    error.hidden = !key;
    error.textContent = key ? B.text(key) : '';
    document.body.setAttribute('data-error', key || '');
  }

  function setBusy(on) {
    busy = on;
    document.body.setAttribute('data-view', on ? 'busy' : 'form');
    byId('submit').disabled = on;
    byId('submit').textContent = B.text(on ? 'login.signingIn' : 'login.submit');
  }

  function loginCommand(account) {
    var sid = account.sid;
    return ['login', 'auth', 'ok', '0', sid, 'maxex', account.maxex, 'product', account.product,
            'startup', 'terms', account.terms, 'region', account.region, 'playable',
            account.playable, 'sid', sid].join(',');
  }

  function whole(value) {
    return typeof value === 'number' && Math.floor(value) === value && value >= 0 &&
        value <= 255;
  }

  function accepted(account) {
    return account && account.ok === true && SESSION_ID.test(String(account.sid)) &&
        whole(account.maxex) && whole(account.product) && whole(account.region) &&
        (account.playable === 0 || account.playable === 1) &&
        (account.terms === 0 || account.terms === 1);
  }

  // The service cannot answer: the launcher shows its own box and returns to the start page.
  function serviceFailed() {
    setBusy(false);
    showError('login.error.service');
    if (B.hasLauncher()) B.send('login,auth,ng,err,' + B.text('login.error.service'));
  }

  function signIn() {
    if (busy) return;
    var user = byId('user').value.trim();
    var password = byId('password').value;
    if (!user || !password) {
      showError('login.error.empty');
      return;
    }
    showError(null);
    setBusy(true);
    var body = 'user=' + encodeURIComponent(user) + '&password=' + encodeURIComponent(password);
    B.post('api/signin', body, false, function (status, text) {
      if (status === 401) {
        setBusy(false);
        byId('password').value = '';
        showError('login.error.credentials');
        byId('password').focus();
        return;
      }
      var account = null;
      if (status >= 200 && status < 300) {
        try {
          account = JSON.parse(text);
        } catch (e) {
          account = null;
        }
      }
      if (account === null) {
        serviceFailed();
        return;
      }
      byId('password').value = '';
      if (!accepted(account)) {
        serviceFailed();
        return;
      }
      document.body.setAttribute('data-view', 'signed-in');
      if (B.hasLauncher()) {
        B.send(loginCommand(account));
      } else if (B.site().launcherPage) {
        window.location.href = B.site().launcherPage + '?rc_lang=' + B.language();
      }
    });
  }

  // ---------------------------------------------------------------- on-screen keyboard

  function renderKeyboard() {
    var keyboard = byId('softkey');
    keyboard.textContent = '';
    KEY_ROWS.forEach(function (row) {
      row.split('').forEach(function (character) {
        var shown = shifted ? character.toUpperCase() : character;
        var key = B.element('button', '', shown);
        key.type = 'button';
        key.addEventListener('mousedown', function (event) { event.preventDefault(); });
        key.addEventListener('click', function () { typeKey(shown); });
        keyboard.appendChild(key);
      });
    });
    var shift = B.element('button', 'wide', '⇧');
    shift.type = 'button';
    shift.addEventListener('click', function () {
      shifted = !shifted;
      renderKeyboard();
    });
    var back = B.element('button', 'wide', '⌫');
    back.type = 'button';
    back.addEventListener('click', function () {
      var field = lastField || byId('password');
      field.value = field.value.slice(0, -1);
    });
    keyboard.appendChild(shift);
    keyboard.appendChild(back);
  }

  function typeKey(character) {
    var field = lastField || byId('password');
    if (field.value.length < Number(field.getAttribute('maxlength'))) field.value += character;
  }

  function showKeyboard(on) {
    keyboardShown = on;
    byId('softkey').hidden = !on;
    byId('softkey-toggle').textContent = B.text(on ? 'login.softkeyHide' : 'login.softkey');
    if (on) renderKeyboard();
  }

  // ---------------------------------------------------------------- demo accounts

  function renderDemoAccounts() {
    var site = B.site();
    var accounts = site.demoAccounts || [];
    if (!accounts.length) return;
    var list = byId('demo-accounts');
    accounts.forEach(function (account) {
      var item = B.element('li');
      item.appendChild(B.element('strong', '', account.name));
      item.appendChild(B.element('span', '', B.text('kind.' + account.kind)));
      item.addEventListener('click', function () {
        byId('user').value = account.name;
        byId('password').focus();
      });
      list.appendChild(item);
    });
    byId('demo-password').textContent = B.text('login.demoPassword', {password: site.demoPassword});
    byId('demo-card').hidden = false;
  }

  // ---------------------------------------------------------------- the program's calls

  B.on('fromAppSoftkey', function (softkey) { showKeyboard(Number(softkey.state) === 1); });

  // ---------------------------------------------------------------- start

  B.applyTexts(document);
  renderDemoAccounts();
  byId('auto-badge').hidden = !B.automatic();
  ['user', 'password'].forEach(function (id) {
    byId(id).addEventListener('focus', function () { lastField = byId(id); });
  });
  byId('login-form').addEventListener('submit', function (event) {
    event.preventDefault();
    signIn();
  });
  byId('softkey-toggle').addEventListener('click', function () {
    // The launcher answers with the keyboard's new state.
    if (B.hasLauncher()) B.send('softkey,' + (keyboardShown ? 0 : 1));
    else showKeyboard(!keyboardShown);
  });
  byId('back').addEventListener('click', function () {
    if (B.hasLauncher()) B.send('returntotop');
    else if (B.site().launcherPage) window.location.href = B.site().launcherPage;
  });
  byId('forgot').addEventListener('click', function () {
    if (B.site().accountPage) B.send('link,' + B.site().accountPage);
  });
  if (B.hasLauncher()) B.send('permissionFromApp,1');
  B.ready();
  byId('user').focus();

  var auto = B.automatic();
  if (auto) {
    B.later(function () {
      byId('user').value = auto.account;
      byId('password').value = auto.password;
      signIn();
    });
  }
})();
