/* Start-up: once the page's scripts are in, load the conversation named by
   the page and hand it to the player; a failure is shown in the page. */
(function () {
  'use strict';
  var O = window.Orvandel;

  O.showFailure = function (message) {
    var host = document.getElementById('orvandel') || document.body;
    host.textContent = '';
    var main = O.el('main');
    var box = O.el('div', { 'class': 'vx-failure', role: 'alert' });
    box.appendChild(O.el('h1', null, 'The conversation cannot be played'));
    box.appendChild(O.el('p', null, message));
    main.appendChild(box);
    host.appendChild(main);
  };

  // dataRequest: the page's request for the data file when it made one.
  O.initialize = function (txtFile, dataRequest) {
    var host = document.getElementById('orvandel');
    host.setAttribute('aria-busy', 'true');
    return O.loadConversation(txtFile, dataRequest).then(function (model) {
      host.removeAttribute('aria-busy');
      host.textContent = '';
      O.player = new O.Player(host, model);
      O.player.start();
    }).catch(function (err) {
      host.removeAttribute('aria-busy');
      O.showFailure(err && err.message ? err.message : String(err));
    });
  };
}());
